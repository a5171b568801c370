// zv: own unit
// What the engine cannot read, refused by the written-score, performance and semester
// imports alike in the teacher's words, with the form as it was; and a text list saved under
// an .xls name, read as the sheet it is.
#include <algorithm>
#include <functional>

#include "platform/rtl/DateTime.h"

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

// One list in the forms lists come in: as LibreOffice saves "Unicode text" (UTF-16 with its
// mark, either byte order), in UTF-8 without a mark with "1반" cut in half, with CR-only line
// ends, and with a quote at its start that never closes.
std::vector<std::pair<const char*, std::string>> ListForms(const AnsiString& list) {
    std::string cut = cp949::ToUtf8(list);
    cut.erase(cut.find(cp949::ToUtf8("1반")) + 3, 1);
    AnsiString crOnly = list;
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    return {{"utf16le", zvtest::Utf16WithMark(list, false)},
            {"utf16be", zvtest::Utf16WithMark(list, true)},
            {"utf8 cut", cut},
            {"cr", crOnly},
            {"open quote", "\"" + list}};
}

// Every form of a list is read and saved by the written-score and performance imports, and
// the semester import reads it as its code-page twin (before: UTF-16 refused as no workbook;
// the cut character made the whole list code page, nothing stored and "저장이 모두
// 끝났습니다."; CR-only ends one line; the open quote "String too large: ... characters").
TEST_F(ImportRefusals, EveryFormOfAListIsReadAndSavedByEveryImport) {
    StartGrade2();
    const AnsiString written = "2012학년도 1학기 2학년 지필평가 교과목별 일람표\r\n교과목 : 수학    고사 : 1학기 중간고사\r\n"
                               "번호\t1반\t2반\r\n1\t95.5\t88\r\n2\t77\t81\r\n";
    const AnsiString performance = "2012학년도 1학기 2학년 수행평가 일람표\r\n교과목 : 국어 영역 : 말하기 영역만점 : 20\r\n"
                                   "번호\t1반\t2반\r\n1\t9.5\t12\r\n2\t7\t8\r\n";
    // Every form of the list loaded and saved with the form into a new score file: what slots
    // (1, 1), (2, 1), (1, 2) and (2, 2) then hold in the field.
    const auto savedFrom = [&](auto open, const AnsiString& list, const char* subject, TScoreFileKind kind,
                               const AnsiString& path, const std::string& rel, const char* field) {
        std::vector<std::vector<std::string>> held;
        for (const auto& [form, bytes] : ListForms(list)) {
            SCOPED_TRACE(form);
            std::remove(dir.File(rel).c_str());
            auto* f = open();
            if (!f) {
                ADD_FAILURE() << "the form did not open";
                return held;
            }
            EXPECT_EQ(LoadRefused(f, "목록.xls", bytes), "");
            EXPECT_EQ(f->ComboBox4->Text(), subject);
            SaveYes(f);
            EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
            held.emplace_back();
            for (const auto& [cls, number] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{2, 2}})
                held.back().push_back(FieldOf(kind, path, cls, number, field));
            CloseForm(f);
        }
        return held;
    };
    using Held = std::vector<std::vector<std::string>>;
    EXPECT_EQ(savedFrom([&] { return OpenForm<Tjpcopyform1>(&TMainForm::N22Click); }, written, "수학", ExamScoreFile,
                        ExamScoreFileName(Year, 5, 2, 2), ScoreFileRel(5, 2, 2), "JU"),
              Held(5, {" 95.5000", " 88.0000", " 77.0000", " 81.0000"}));
    EXPECT_EQ(savedFrom([&] { return OpenForm<Tshcopyform1>(&TMainForm::N87Click); }, performance, "국어",
                        PerformanceScoreFile, PerformanceScoreFileName(Year, 5, 2, 1),
                        Format("%ddata/c05-2-01.dbf", Year), "ITEM1"),
              Held(5, {"    9.50", "   12.00", "    7.00", "    8.00"}));
    dir.Write("neistext/twin.xls", written);
    const std::vector<AnsiString> twin = SheetTextLines(dir.AnsiPath() + "neistext\\twin.xls");
    for (const auto& [form, bytes] : ListForms(written)) {
        SCOPED_TRACE(form);
        dir.Write("neistext/" + cp949::ToUtf8("학기말.xls"), bytes);
        std::vector<AnsiString> lines = SheetTextLines(dir.AnsiPath() + "neistext\\" + "학기말.xls");
        ASSERT_EQ(lines.size(), twin.size());
        if (std::string(form) == "open quote") lines[0].erase(0, 1);
        if (std::string(form) == "utf8 cut") lines[2] = "번호\t1반\t2반";
        EXPECT_EQ(lines, twin);
    }
}

// A date in a list is a date, as in a workbook's cell: the written-score and performance
// imports store nothing for it, keep the earlier score and name it; the semester import reads
// it as the date it is (before: "2026-05-12" was stored as 2026, "05/12" as 5).
TEST_F(ImportRefusals, ADateInAListIsRefusedAndNamedAsAWorkbooksDateCell) {
    StartGrade2();
    Word year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    const AnsiString thisYears = Format("%d-05-12", int(year));
    const auto dated = [](const AnsiString& head, const char* a, const char* b) {
        return head + "번호\t1반\t2반\r\n1\t" + a + "\t" + b + "\r\n2\t77\t8\r\n";
    };
    const AnsiString writtenHead = "2012학년도 1학기 2학년\r\n교과목 : 수학\r\n";
    const AnsiString performanceHead = "2012학년도 1학기 2학년\r\n교과목 : 국어 영역 : 말하기 영역만점 : 20\r\n";
    const auto named = [&](const AnsiString& message) {
        EXPECT_NE(message.find("날짜 값: 2건"), AnsiString::npos) << message;
        EXPECT_NE(message.find("1반 1번: 2026-05-12"), AnsiString::npos) << message;
        EXPECT_NE(message.find("2반 1번: " + thisYears), AnsiString::npos) << message;
    };
    // Earlier scores saved with the form, then the dated list: what slots (1, 1), (2, 1) and
    // (1, 2) then hold.
    const auto savedOver = [&](auto* f, const AnsiString& head, const char* earlier, TScoreFileKind kind,
                               const AnsiString& path, const char* field) {
        std::vector<std::string> held;
        if (!f) {
            ADD_FAILURE() << "the form did not open";
            return held;
        }
        EXPECT_EQ(LoadRefused(f, "전.xls", dated(head, earlier, earlier)), "");
        SaveYes(f);
        EXPECT_EQ(LoadRefused(f, "날짜.xls", dated(head, "2026-05-12", "05/12")), "");
        SaveYes(f);
        named(LastMessage());
        for (const auto& [cls, number] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}})
            held.push_back(FieldOf(kind, path, cls, number, field));
        CloseForm(f);
        return held;
    };
    EXPECT_EQ(savedOver(OpenForm<Tjpcopyform1>(&TMainForm::N22Click), writtenHead, "50", ExamScoreFile,
                        ExamScoreFileName(Year, 5, 2, 2), "JU"),
              (std::vector<std::string>{" 50.0000", " 50.0000", " 77.0000"}));
    EXPECT_EQ(savedOver(OpenForm<Tshcopyform1>(&TMainForm::N87Click), performanceHead, "15", PerformanceScoreFile,
                        PerformanceScoreFileName(Year, 5, 2, 1), "ITEM1"),
              (std::vector<std::string>{"   15.00", "   15.00", "   77.00"}));
    dir.Write("neistext/" + cp949::ToUtf8("학기말.xls"), dated(writtenHead, "2026-05-12", "05/12"));
    const std::vector<AnsiString> lines = SheetTextLines(dir.AnsiPath() + "neistext\\" + "학기말.xls");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "1\t2026-05-12\t" + thisYears);
}

// A list from which no score reaches a slot (here its line of class headings is missing, as
// when a list's Korean was read in the wrong code) is never said to be saved: the written-
// score and performance imports warn that nothing was stored (before: "저장이 모두
// 끝났습니다.").
TEST_F(ImportRefusals, ASaveThatStoresNoScoreSaysSo) {
    StartGrade2();
    const AnsiString nothing = "불러온 파일에서 반과 번호에 맞는 점수를 찾지 못해 저장한 점수가 없습니다.\r\n"
                               "파일을 스프레드시트 프로그램에서 열어 번호 줄(번호, 1반, 2반 등)과 점수를 확인하세요.";
    const AnsiString rows = "1\t95\t80\r\n2\t77\t81\r\n";
    {
        auto* f = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(LoadRefused(f, "목록.xls", "2012학년도 1학기 2학년\r\n교과목 : 수학\r\n" + rows), "");
        SaveYes(f);
        EXPECT_EQ(LastMessage(), nothing);
        EXPECT_EQ(dialogs->Calls.back().Flags, unsigned(MB_OK | MB_ICONWARNING));
        CloseForm(f);
    }
    {
        auto* f = OpenForm<Tshcopyform1>(&TMainForm::N87Click);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(LoadRefused(f, "수행.xls", "2012학년도 1학기 2학년\r\n교과목 : 국어 영역 : 말하기\r\n" + rows), "");
        SaveYes(f);
        EXPECT_EQ(LastMessage(), nothing);
        CloseForm(f);
    }
}

}  // namespace
}  // namespace scoreformstest
