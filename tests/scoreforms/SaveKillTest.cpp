// zv: own unit
// Every save of the imports and the score-entry forms killed in a child process at each of
// its writes in turn: after the next open of a score file, every slot of every file the save
// writes holds what it held before the save, or every slot what the whole save writes.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/DarAvod.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/malcopy1.h"
#include "scores/shcopy1.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "shared/TableTemplates.h"
#include "tests/scoreforms/ImportFormsFixture.h"
#include "tests/support/JournalDamage.h"

namespace scoreformstest {
namespace {

// A file a save writes: a score file compared record by record, or a table compared whole.
struct TWatched {
    std::string Rel;
    int HeaderLength = 0;
    int RecordLength = 0;  // 0: the whole file is one unit
};

TWatched ScoreFileWatch(TScoreFileKind kind, const AnsiString& path) {
    std::string rel = path.substr(2);
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    return {rel, ScoreHeaderLength(kind), ScoreRecordLength(kind)};
}

long MonotonicUs() {
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000000L + t.tv_nsec / 1000;
}

struct TImage {
    std::vector<std::string> Bytes;
    std::vector<bool> Present;
};

struct TOutcome {
    int Old = 0, New = 0, Neither = 0;
};

class SaveKillTest : public ImportFormsTest {
protected:
    TImage Take() const {
        TImage im;
        for (const TWatched& w : watched) {
            im.Present.push_back(dir.Exists(w.Rel));
            im.Bytes.push_back(dir.Read(w.Rel));
        }
        return im;
    }
    void Put(const TImage& im) const {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            std::remove(dir.File(watched[i].Rel).c_str());
            if (im.Present[i]) dir.Write(watched[i].Rel, im.Bytes[i]);
        }
    }
    // Names in the data folder other than its files: journals, temporary files.
    std::vector<std::string> LeftOver() const {
        std::vector<std::string> out;
        DIR* d = ::opendir(dir.File(Format("%ddata", Year)).c_str());
        if (!d) return out;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name[0] == '.') out.push_back(name);
        }
        ::closedir(d);
        return out;
    }
    // Slot by slot (or file by file for a table): which hold the old bytes, which the new.
    TOutcome Compare(const TImage& before, const TImage& after, const TImage& now) const {
        TOutcome o;
        auto count = [&](const std::string& b, const std::string& a, const std::string& n) {
            if (a == b) return;
            if (n == b) ++o.Old;
            else if (n == a) ++o.New;
            else ++o.Neither;
        };
        for (std::size_t i = 0; i < watched.size(); ++i) {
            const TWatched& w = watched[i];
            const std::string b = before.Present[i] ? before.Bytes[i] : "<none>";
            const std::string a = after.Present[i] ? after.Bytes[i] : "<none>";
            const std::string n = now.Present[i] ? now.Bytes[i] : "<none>";
            if (w.RecordLength == 0 || !before.Present[i] || !after.Present[i] || !now.Present[i] ||
                b.size() != a.size() || n.size() != a.size()) {
                count(b, a, n);
                continue;
            }
            count(b.substr(0, std::size_t(w.HeaderLength)), a.substr(0, std::size_t(w.HeaderLength)),
                  n.substr(0, std::size_t(w.HeaderLength)));
            for (std::size_t at = std::size_t(w.HeaderLength); at < a.size(); at += std::size_t(w.RecordLength))
                count(b.substr(at, std::size_t(w.RecordLength)), a.substr(at, std::size_t(w.RecordLength)),
                      n.substr(at, std::size_t(w.RecordLength)));
        }
        return o;
    }

    // Runs save in a child: whole to learn its writes and what it writes, then killed at
    // each write in turn (all of the first and last ones, a stride between). After a kill
    // the next open of a score file (recover), minutes later, must leave every slot old or
    // every slot new, and no journal or temporary file in the data folder.
    void KillAtEveryWrite(const std::function<void()>& save, const std::function<void()>& recover, long spread = 20) {
        const TImage before = Take();
        const long started = MonotonicUs();
        const pid_t whole = zvtest::StartChild([&] {
            writecount::KillAt(0);
            save();
            dir.Write("writes.count", std::to_string(writecount::Counted()));
            return 0;
        });
        ASSERT_EQ(zvtest::WaitChild(whole), 0);
        const long took = MonotonicUs() - started;
        const long writes = std::stol(dir.Read("writes.count"));
        const TImage after = Take();
        EXPECT_GT(writes, 2) << "the save's writes are not counted";
        {
            const TOutcome o = Compare(before, after, after);
            ASSERT_GT(o.New, 0) << "the save changes nothing";
        }
        int kills = 0;
        const long stride = std::max(1L, writes / spread);
        for (long n = 1; n <= writes; ++n) {
            if (n > 8 && n < writes - 8 && n % stride != 0) continue;
            Put(before);
            const pid_t child = zvtest::StartChild([&] {
                writecount::KillAt(n);
                save();
                return 0;
            });
            ASSERT_EQ(zvtest::WaitChild(child), 128 + SIGKILL) << "write " << n;
            ++kills;
            // Minutes later: what the killed save left is nobody's any more.
            tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
            recover();
            tempfile::ShiftLeftoverClockForTesting(0);
            const TOutcome o = Compare(before, after, Take());
            EXPECT_TRUE(o.Neither == 0 && (o.Old == 0 || o.New == 0))
                << "killed at write " << n << " of " << writes << ": " << o.Old << " slots old, " << o.New
                << " new, " << o.Neither << " neither";
            EXPECT_EQ(LeftOver(), std::vector<std::string>{}) << "killed at write " << n;
        }
        EXPECT_EQ(kills > 0, writes > 0);
        // And killed at times that fall anywhere in the save, inside a write too.
        for (int k = 1; k <= 6; ++k) {
            Put(before);
            const pid_t child = zvtest::StartChild([&] {
                writecount::KillAt(0);
                save();
                return 0;
            });
            const long after_us = took * k / 6;
            zvtest::KillChildAfter(child, int(after_us));
            recover();
            const TOutcome o = Compare(before, after, Take());
            EXPECT_TRUE(o.Neither == 0 && (o.Old == 0 || o.New == 0))
                << "killed after " << after_us << " us: " << o.Old << " old, " << o.New << " new, "
                << o.Neither << " neither";
        }
        Put(after);
    }

    // The next open of a score file of the year.
    static void OpenScoreFile(TScoreFileKind kind, const AnsiString& path) {
        try {
            TScoreFile file(kind, path, TScoreFile::smRead);
        } catch (const EScoreFileError&) {
        }
    }

    // The semester import form with the third grade's sheet read in and saved once; null
    // when the form did not open.
    Tmalcopyform1* SemesterImportSaved() {
        auto* f = OpenForm<Tmalcopyform1>(&TMainForm::N57Click);
        if (!f) return nullptr;
        f->ComboBox3->SetItemIndex(1);
        f->ComboBox3Change(nullptr);
        const std::string fixture = "semester3_xlwt.xls";
        dir.Write("neistext/" + fixture, zvtest::ReadFileBytes(NatImportFixtures + fixture));
        files.Names.push_back(".\\neistext\\" + fixture);
        f->SpeedButton2Click(nullptr);
        SaveYes(f);
        return f;
    }

    std::vector<TWatched> watched;
};

std::vector<std::string> ClassSheet(int base) {
    std::vector<std::string> lines = {"2012학년도 1학기 2학년 지필평가 교과목별 일람표", "교과목 : 수학  고사 : 1학기 중간",
                                      "번호\t1반\t2반\t3반\t4반\t5반\t6반\t7반\t8반\t9반\t10반\t11반\t12반"};
    for (int n = 1; n <= 25; ++n) {
        std::string line = std::to_string(n);
        for (int c = 1; c <= 12; ++c) line += "\t" + std::to_string((base + n * 7 + c * 3) % 90 + 5) + ".5";
        lines.push_back(line);
    }
    return lines;
}

// Before: killed at its 803rd write, the file held 147 slots old, 149 new and one slot half
// written (its score new, its total old), and nothing told the teacher.
TEST_F(SaveKillTest, TheWrittenScoreImportWithTheAnswerKey) {
    StartGrade2();
    const AnsiString path = ExamScoreFileName(Year, 5, 2, 2);
    auto answerKey = [&] {
        std::vector<AnsiString> row = {"2", "5", "2"};
        row.resize(3 + 50, "1");
        row.resize(3 + 53, "");
        TDbfFile::Create(DataFolder + templates::dab::kTableName, templates::dab::Layout(), {row});
    };
    answerKey();
    auto* f = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(f, nullptr);
    LoadLines(f, ClassSheet(0));
    ASSERT_EQ(f->ComboBox4->Text(), "수학");
    SaveYes(f);
    ASSERT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
    answerKey();  // its totals empty again, for the next save to fill
    LoadLines(f, ClassSheet(40));
    watched = {ScoreFileWatch(ExamScoreFile, path), {Format("%ddata/dab.dbf", Year)}};
    KillAtEveryWrite([&] { SaveYes(f); }, [&] { OpenScoreFile(ExamScoreFile, path); });
}

TEST_F(SaveKillTest, TheWrittenScoreImportThatMakesTheFile) {
    StartGrade2();
    const AnsiString path = ExamScoreFileName(Year, 5, 2, 2);
    auto* f = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(f, nullptr);
    LoadLines(f, ClassSheet(0));
    watched = {ScoreFileWatch(ExamScoreFile, path)};
    KillAtEveryWrite([&] { SaveYes(f); }, [&] { OpenScoreFile(ExamScoreFile, path); });
}

// Before: killed at its 235th write, 4 slots old, 2 new and one whose item was new and whose
// total and mean were old.
TEST_F(SaveKillTest, ThePerformanceImport) {
    StartGrade2();
    const AnsiString path = PerformanceScoreFileName(Year, 5, 2, 1);
    auto* f = OpenForm<Tshcopyform1>(&TMainForm::N87Click);
    ASSERT_NE(f, nullptr);
    auto load = [&](int base) {
        std::vector<std::string> lines = {"2012학년도 1학기 2학년 수행평가 일람표",
                                          "교과목 : 국어 영역 : 말하기 영역만점 : 20", "번호\t1반\t2반\t3반\t4반"};
        for (int n = 1; n <= 20; ++n) {
            std::string line = std::to_string(n);
            for (int c = 1; c <= 4; ++c) line += "\t" + std::to_string((base + n + c) % 20);
            lines.push_back(line);
        }
        LoadLines(f, lines);
    };
    load(0);
    f->ComboBox2->SetItemIndex(0);
    SaveYes(f);
    load(3);
    f->ComboBox2->SetItemIndex(1);
    SaveYes(f);
    ASSERT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
    load(11);
    f->ComboBox2->SetItemIndex(1);
    f->Edit1->SetText("발표");
    watched = {ScoreFileWatch(PerformanceScoreFile, path)};
    KillAtEveryWrite([&] { SaveYes(f); }, [&] { OpenScoreFile(PerformanceScoreFile, path); });
}

// Seven subjects' files of one class in one save.
TEST_F(SaveKillTest, TheSemesterImport) {
    StartYear(3, 12, 1);
    Subjects({{"2", "1", "kor", "국어"}, {"2", "2", "mat", "수학"}, {"2", "3", "mus", "음악"},
              {"2", "4", "art", "미술"}, {"2", "5", "phy", "체육"}, {"2", "6", "tec", "기술가정"},
              {"2", "7", "car", "진로"}});
    Tmalcopyform1* f = SemesterImportSaved();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(LastMessage().find("저장이 모두 끝났습니다."), std::string::npos) << LastMessage();
    for (int c = 2; c <= 8; ++c) {
        for (int r = 2; r <= 3; ++r) {
            if (!Trim(f->StringGrid1->GetCellEx(c, r)).empty()) f->StringGrid1->SetCellEx(c, r, IntToStr(40 + c + r));
            f->StringGrid3->SetCellEx(c, r, Format("%d(1)/29", c + r));
        }
    }
    for (int code = 1; code <= 7; ++code)
        watched.push_back(ScoreFileWatch(SemesterGradeFile, SemesterGradeFileName(Year, 2, code)));
    KillAtEveryWrite([&] { SaveYes(f); },
                     [&] { OpenScoreFile(SemesterGradeFile, SemesterGradeFileName(Year, 2, 1)); }, 8);
}

// The same save killed late, its journal then zeroed or cut at two thirds: every subject's
// file stays out with words until it is dealt with (before: only the file the journal's name
// names; the others opened holding the unfinished save's new bytes).
TEST_F(SaveKillTest, TheSemesterImportsDamagedJournalKeepsOutEverySubject) {
    StartYear(3, 12, 1);
    Subjects({{"2", "1", "kor", "국어"}, {"2", "2", "mat", "수학"}, {"2", "4", "art", "미술"}});
    Tmalcopyform1* f = SemesterImportSaved();
    ASSERT_NE(f, nullptr);
    for (int c = 2; c <= 8; ++c)
        for (int r = 2; r <= 3; ++r)
            if (!Trim(f->StringGrid1->GetCellEx(c, r)).empty()) f->StringGrid1->SetCellEx(c, r, IntToStr(40 + c + r));
    const std::string data = dir.File(Format("%ddata", Year));
    const auto rel = [&](int code) { return ScoreFileWatch(SemesterGradeFile, SemesterGradeFileName(Year, 2, code)).Rel; };
    std::vector<std::string> before;
    for (int code : {1, 2, 4}) before.push_back(dir.Read(rel(code)));
    const pid_t whole = zvtest::StartChild([&] {
        writecount::KillAt(0);
        SaveYes(f);
        dir.Write("writes.count", std::to_string(writecount::Counted()));
        return 0;
    });
    ASSERT_EQ(zvtest::WaitChild(whole), 0);
    const long writes = std::stol(dir.Read("writes.count"));
    for (const zvtest::TJournalDamage& c : zvtest::JournalDamages()) {
        SCOPED_TRACE(c.Name);
        for (std::size_t i = 0; i < before.size(); ++i)
            dir.Write(rel(i == 2 ? 4 : int(i) + 1), before[i]);
        const pid_t child = zvtest::StartChild([&] {
            writecount::KillAt(writes - 3);
            SaveYes(f);
            return 0;
        });
        ASSERT_EQ(zvtest::WaitChild(child), 128 + SIGKILL);
        // The main journal: the one that is no pointer, the largest.
        std::string main;
        std::uintmax_t size = 0;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            const std::string n = e.path().filename().string();
            if (!savejournal::IsJournalName(n) || e.file_size() <= size) continue;
            size = e.file_size();
            main = e.path().string();
        }
        ASSERT_FALSE(main.empty());
        std::string bytes = zvtest::ReadFileBytes(main);
        c.Damage(bytes);
        ASSERT_TRUE(zvtest::WriteFileBytes(main, bytes));
        for (int code : {1, 2, 4}) {
            AnsiString refusal;
            try {
                TScoreFile file(SemesterGradeFile, SemesterGradeFileName(Year, 2, code), TScoreFile::smRead);
            } catch (const EScoreFileError& e) {
                refusal = e.Message();
            }
            EXPECT_NE(refusal.find("손상되어"), AnsiString::npos) << "subject " << code << ": " << refusal;
        }
        for (const std::string& n : LeftOver()) ::unlink((data + "/" + n).c_str());
    }
}

// Two subjects' files of one student.
TEST_F(SaveKillTest, TheAbsenceForm) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}});
    Students({{1, 1, 1, "김하나", 1}, {1, 1, 2, "이둘", 1}});
    MakeScoreFile(5, 1, 1);
    MakeScoreFile(5, 1, 2);
    for (int code : {1, 2}) {
        PutField(5, 1, code, 1, 1, "GEK", " 30.0000");
        PutField(5, 1, code, 1, 1, "JU", " 40.0000");
    }
    auto* f = OpenForm<Tksjumipform>(&TMainForm::N3Click);
    ASSERT_NE(f, nullptr);
    for (int row : {1, 2}) {
        f->StringGrid1->SetCells(3, row, "2");
        f->StringGrid1->SetCells(4, row, IntToStr(60 + row));
        f->StringGrid1->SetCells(5, row, "1");
        f->StringGrid1->SetCells(6, row, IntToStr(10 + row));
    }
    watched = {ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 1)),
               ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 2))};
    KillAtEveryWrite([&] { f->SpeedButton5Click(nullptr); },
                     [&] { OpenScoreFile(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 1)); });
}

// Twelve months' files of two subjects, four of which exist.
TEST_F(SaveKillTest, TheTransferForm) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}});
    Students({{1, 1, 4, "이전입", 2}});
    for (int code : {1, 2})
        for (int month : {3, 5}) {
            MakeScoreFile(month, 1, code);
            PutField(month, 1, code, 1, 4, "GEK", " 40.0000");
            PutField(month, 1, code, 1, 4, "JERNIP", " 50.0000");
        }
    auto* f = OpenForm<Tjunipsengform>(&TMainForm::N8Click);
    ASSERT_NE(f, nullptr);
    for (int row : {1, 2}) {
        f->StringGrid1->SetCells(3 + 1, row, IntToStr(80 + row));
        f->StringGrid1->SetCells(5 + 1, row, "");
    }
    for (int code : {1, 2})
        for (int month : {3, 5}) watched.push_back(ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, month, 1, code)));
    KillAtEveryWrite([&] { f->SpeedButton5Click(nullptr); },
                     [&] { OpenScoreFile(ExamScoreFile, ExamScoreFileName(Year, 3, 1, 1)); });
}

// Two subjects' files of one special-skill student.
TEST_F(SaveKillTest, TheSpecialSkillForm) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "국어", "국어"}, {"1", "2", "수학", "수학"}});
    Students({{1, 1, 2, "이특기", 1, 4}});
    for (int code : {1, 2}) {
        MakeScoreFile(4, 1, code);
        PutField(4, 1, code, 1, 2, "DAB", "1");
        PutField(4, 1, code, 1, 2, "GEK", " 40.0000");
        PutField(4, 1, code, 1, 2, "JU", " 35.0000");
        PutField(4, 1, code, 1, 2, "SPC", "  0.0000");
    }
    auto* f = OpenForm<TspcinForm>(&TMainForm::N141Click);
    ASSERT_NE(f, nullptr);
    for (int row : {1, 2}) {
        f->StringGrid1->FocusCell(TspcinForm::colTyped, row, true);
        f->StringGrid1->SetCells(TspcinForm::colTyped, row, " 08" + std::to_string(row) + ".00");
        setuptest::PressKey(f->StringGrid1, VK_RETURN);
    }
    watched = {ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 4, 1, 1)),
               ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 4, 1, 2))};
    KillAtEveryWrite([&] { f->SpeedButton5Click(nullptr); },
                     [&] { OpenScoreFile(ExamScoreFile, ExamScoreFileName(Year, 4, 1, 1)); });
}

// A write that fails part of the way (a full disk): the teacher is told that nothing was
// saved, and every file is as it was. Before: the written-score import reported the score
// file as one it could not make or open while the slots before the failure stayed new, and
// the absentee form named the subject as unsaved while it kept the other subject's row and
// half of that one.
TEST_F(SaveKillTest, ASaveThatCannotFinishSaysSoAndLeavesEveryFileAsItWas) {
    StartYear(3, 12, 1);
    Subjects({{"2", "2", "mat", "수학"}, {"1", "1", "kor", "국어"}, {"1", "2", "mat", "수학"}});
    Students({{1, 1, 1, "김하나", 1}});
    const AnsiString exam = ExamScoreFileName(Year, 5, 2, 2);
    auto* jp = OpenForm<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(jp, nullptr);
    LoadLines(jp, ClassSheet(0));
    SaveYes(jp);
    LoadLines(jp, ClassSheet(40));
    watched = {ScoreFileWatch(ExamScoreFile, exam)};
    const TImage before = Take();
    savejournal::FailAt(300);
    dialogs->Calls.clear();
    SaveYes(jp);
    savejournal::FailAt(0);
    EXPECT_NE(LastMessage().find("저장하지 못했습니다. 점수파일은 모두 저장하기 전 그대로입니다."), std::string::npos)
        << LastMessage();
    EXPECT_NE(LastMessage().find(SysErrorMessage(ENOSPC)), std::string::npos) << LastMessage();
    EXPECT_TRUE(Take().Bytes == before.Bytes);
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    CloseForm(jp);

    MakeScoreFile(5, 1, 1);
    MakeScoreFile(5, 1, 2);
    auto* ab = OpenForm<Tksjumipform>(&TMainForm::N3Click);
    ASSERT_NE(ab, nullptr);
    ASSERT_EQ(ab->StringGrid1->RowCount(), 3);
    for (int row : {1, 2}) {
        ab->StringGrid1->SetCells(3, row, "2");
        ab->StringGrid1->SetCells(4, row, IntToStr(60 + row));
    }
    watched = {ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 1)),
               ScoreFileWatch(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 2))};
    const TImage beforeRows = Take();
    savejournal::FailAt(6);  // the second subject's last field (EABS, EIN and HAPSAN of each)
    dialogs->Calls.clear();
    ab->SpeedButton5Click(nullptr);
    savejournal::FailAt(0);
    EXPECT_NE(LastMessage().find("저장하지 못했습니다. 점수파일은 모두 저장하기 전 그대로입니다."), std::string::npos)
        << LastMessage();
    EXPECT_TRUE(Take().Bytes == beforeRows.Bytes);
    EXPECT_EQ(ab->StringGrid1->Cells(4, 1), "") << "the grid shows what the files hold";
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

}  // namespace
}  // namespace scoreformstest
