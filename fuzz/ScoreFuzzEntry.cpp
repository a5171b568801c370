// The score files: opened as each kind, every field of every slot read, one slot written.
#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "scores/ScoreFiles.h"

int ZvFuzzScoreInput(const std::uint8_t* data, std::size_t size) {
    const AnsiString file = zvfuzz::InputFile("input.dbf", data, size);
    {
        // First as a killed save's next opener finds it.
        zvfuzz::TKilledSave killed(file, data, size);
        try {
            TScoreFile f(ExamScoreFile, file, TScoreFile::smRead);
            if (f.ClassCount() > 0) f.ReadRaw(1, 1, ScoreFileFields(ExamScoreFile)[2].Name);
        } catch (const Exception&) {
        }
        killed.Check();
    }
    for (TScoreFileKind kind : {ExamScoreFile, SemesterGradeFile, PerformanceScoreFile}) {
        try {
            // Written back over the input between kinds, so each kind reads the same bytes.
            zvfuzz::InputFile("input.dbf", data, size);
            TScoreFile f(kind, file, TScoreFile::smReadWrite);
            for (int cls = 1; cls <= f.ClassCount(); ++cls)
                for (int number = 1; number <= kScoreSlotsPerClass; ++number)
                    for (const TScoreField& field : ScoreFileFields(kind)) {
                        f.ReadRaw(cls, number, field.Name);
                        f.ReadNumber(cls, number, field.Name);
                        f.ReadCode(cls, number, field.Name);
                        f.IsFilled(cls, number, field.Name);
                    }
            if (f.ClassCount() == 0) continue;
            f.WriteNumber(1, 1, ScoreFileFields(kind)[2].Name, 12.5);
            f.WriteCode(1, 2, "BAN", 7);
            if (kind == PerformanceScoreFile) {
                f.WriteItemName(1, "item");
                f.ReadItemName(1);
            }
            if (kind == ExamScoreFile) f.WriteMarker(1, 3, '1');
        } catch (const Exception&) {
        }
    }
    return 0;
}
