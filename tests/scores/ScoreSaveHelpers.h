#pragma once
// What the score-save tests share: a file's image and a save that fills every slot.
#include <string>
#include <vector>

#include "scores/ScoreFiles.h"

namespace zvtest {

inline std::string ScoreImage(int classes) {
    const std::vector<char> v = ScoreFileImage(ExamScoreFile, classes);
    return std::string(v.begin(), v.end());
}

// A score into every slot of the file, in one save.
inline void FillAll(const AnsiString& path, double score) {
    TScoreSave save;
    TScoreFile file(ExamScoreFile, path, TScoreFile::smReadWrite);
    for (int c = 1; c <= file.ClassCount(); ++c)
        for (int n = 1; n <= kScoreSlotsPerClass; ++n) {
            file.WriteNumber(c, n, "JU", score);
            file.WriteNumber(c, n, "TSUM", score);
        }
    file.Close();
    save.Commit();
}

}  // namespace zvtest
