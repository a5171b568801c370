// zv: own unit
// What the engine cannot read, refused by the written-score, performance and semester
// imports alike in the teacher's words, with the form as it was; and a text list saved under
// an .xls name, read as the sheet it is.
#include <functional>

#include "scores/jpcopy1.h"
#include "scores/malcopy1.h"
#include "scores/shcopy1.h"
#include "tests/scoreforms/ImportFormsFixture.h"
#include "tests/support/UnreadableWorkbooks.h"

namespace scoreformstest {
namespace {

class ImportRefusals : public ImportFormsTest {
protected:
    // Plants the file in neistext and loads it with the form's button, no spreadsheet program
    // to drive; the message the teacher sees, from a box or from the load's error.
    template <class F>
    AnsiString LoadRefused(F* f, const AnsiString& name, const std::string& bytes) {
        programs.Programs.clear();
        dir.Write("neistext/" + cp949::ToUtf8(name), bytes);
        files.Names.push_back(".\\neistext\\" + name);
        dialogs->Calls.clear();
        try {
            f->SpeedButton2Click(nullptr);
        } catch (const std::exception& e) {
            return e.what();
        }
        return LastMessage();
    }
};

// Each refusal, through each import: a password, a file cut short, another program's
// document, a text that is no list (before: "File is password protected", "Stream
// "Workbook" not found", "Invalid compound document: ...", "The file ... is invalid" in the
// semester import, and the English of the last three in the others).
TEST_F(ImportRefusals, EveryImportRefusesWhatItCannotReadInTheTeachersWords) {
    StartYear(3, 12, 1);
    Subjects({{"2", "2", "mat", "수학"}, {"2", "1", "kor", "국어"}});
    const auto cases = zvtest::UnreadableWorkbooks(NatImportFixtures + "written_lo.xls",
                                                   ZV_SOURCE_DIR "/tests/staging/data/written_lo.xlsx");
    // Each refusal through the form; after checks what the form keeps.
    auto refusesEach = [&](auto* f, const std::function<void()>& after) {
        ASSERT_NE(f, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(LoadRefused(f, c.Name, c.Bytes), c.Refusal(c.Name));
            if (after) after();
        }
        CloseForm(f);
    };
    auto* written = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
    LoadLines(written, {"2012학년도 1학기 2학년", "교과목 : 수학", "번호\t1반", "1\t77"});
    refusesEach(written, [&] {
        EXPECT_EQ(written->StringGrid1->Cells(1, 1), "77");
        EXPECT_EQ(written->Label4->Caption(), "list.xls");
    });
    refusesEach(OpenForm<Tshcopyform1>(&TMainForm::N87Click), nullptr);
    // The semester import says it in a box of its own.
    refusesEach(OpenForm<Tmalcopyform1>(&TMainForm::N57Click), [&] { EXPECT_EQ(dialogs->Calls.size(), 1u); });
}

// A list of tabs in the code page, saved under an .xls name as web systems export "Excel"
// lists, reads as the sheet it is and is saved (before: "The file ... is invalid").
TEST_F(ImportRefusals, ATextListNamedXlsIsReadAndSaved) {
    StartGrade2();
    auto* f = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(f, nullptr);
    const std::string list = "2012학년도 1학기 2학년 지필평가 교과목별 일람표\r\n\r\n"
                             "교과목 : 수학    고사 : 1학기 중간고사\r\n"
                             "번호\t1반\t2반\r\n1\t95.5\t병결\r\n2\t\"7,5\"\t81\r\n";
    EXPECT_EQ(LoadRefused(f, "목록.xls", list), "");
    EXPECT_EQ(f->ComboBox4->Text(), "수학");
    EXPECT_EQ(f->StringGrid1->Cells(1, 1), "95.5");
    EXPECT_EQ(f->StringGrid1->Cells(2, 1), "병결");
    EXPECT_EQ(f->StringGrid1->Cells(1, 2), "7,5");
    SaveYes(f);
    EXPECT_EQ(FieldOf(ExamScoreFile, ExamScoreFileName(Year, 5, 2, 2), 1, 1, "JU"), " 95.5000");
    EXPECT_EQ(FieldOf(ExamScoreFile, ExamScoreFileName(Year, 5, 2, 2), 2, 1, "EABS"), "2");
    EXPECT_EQ(FieldOf(ExamScoreFile, ExamScoreFileName(Year, 5, 2, 2), 2, 2, "JU"), " 81.0000");
    CloseForm(f);
}

}  // namespace
}  // namespace scoreformstest
