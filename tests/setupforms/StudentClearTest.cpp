// The register clearing dialog: the verified backup, the one grade it empties, and what
// happens when the backup cannot be made.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/DateTime.h"
#include "scores/StuClearU.h"
#include "shared/StudentTable.h"
#include "tests/support/SetupFixture.h"

namespace setuptest {
namespace {

// One seat of the register. It is a plain aggregate, so tests can write a seat as {3, 2, 80}:
// grade 3, class 2, number 80.
struct TSlot {
    int Grade, Class, Number;
};

// Fills every personal field of the slots, so that a clearing shows in each of them.
void FillSlots(const std::vector<TSlot>& slots) {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(student::kTableName);
    t.Open();
    for (const TSlot& s : slots) {
        // The slot has to exist already, since this only edits records and adds none. A failed
        // ASSERT here leaves just this helper; the calling test runs on.
        ASSERT_TRUE(student::LocateSlot(&t, s.Grade, s.Class, s.Number));
        t.Edit();
        // The tag makes the texts differ between slots: grade 1, class 4, number 80 gives "1-4-80"
        // and the name "학생1-4-80", which a test can look for.
        const AnsiString tag = Format("%d-%d-%d", s.Grade, s.Class, s.Number);
        t.FieldByName(student::NAME)->SetAsString("학생" + tag);
        t.FieldByName(student::JAEHAK)->SetAsInteger(1);
        t.FieldByName(student::JUMIN)->SetAsString("010203-4123456");
        t.FieldByName(student::SEX)->SetAsInteger(2);
        t.FieldByName(student::SKILL)->SetAsInteger(3);
        t.FieldByName(student::ORINUM)->SetAsString("12345678");
        t.FieldByName(student::NEISNUM)->SetAsString("1234567890");
        t.FieldByName(student::ZIP)->SetAsString("612-021");
        t.FieldByName(student::JUSO)->SetAsString("부산시 " + tag);
        t.FieldByName(student::BOHOJA)->SetAsString("보호자");
        t.FieldByName(student::BIGO)->SetAsString("비고");
        t.FieldByName(student::GITA)->SetAsString("기타" + tag);
        t.Post();
    }
}

// The personal fields of a slot, joined; empty when the slot is empty.
AnsiString Personal(int grade, int cls, int number) {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(student::kTableName);
    t.Open();
    // A missing record gives a marker instead of an empty string, so comparing with "" passes only
    // for a slot that is still there and has been emptied.
    if (!student::LocateSlot(&t, grade, cls, number)) return "<no slot>";
    AnsiString all;
    for (const char* f : student::PersonalFields()) all += t.FieldByName(f)->AsString();
    return all;
}

std::vector<std::string> BackupFiles(const zvtest::TTempProgramFolder& dir, int year) {
    std::vector<std::string> names;
    TSearchRec rec;
    const AnsiString pattern = dir.AnsiPath() + IntToStr(year) + "data\\BackUp\\*.*";
    // FindFirst and FindNext return 0 while there is a match. Attribute 0 asks for plain files, so
    // folder entries stay out of the list.
    for (int found = FindFirst(pattern, 0, rec); found == 0; found = FindNext(rec)) names.push_back(rec.Name);
    FindClose(rec);
    // The folder's own order is not fixed, and the tests pick backups by index.
    std::sort(names.begin(), names.end());
    return names;
}

// A TDateTime counts days, with the time as a fraction of a day, so the sum is 2024-03-05
// 15:07:09. Each call returns that same second, which makes two backups want the same file name.
TDateTime FixedClock() { return TDateTime(double(EncodeDate(2024, 3, 5)) + double(EncodeTime(15, 7, 9, 0))); }

class RegisterClearing : public SetupFormsTest {
protected:
    void TearDown() override {
        // Done here and not at the end of a test, so that a test stopped by a failed ASSERT does
        // not pass its replaced copy function on to the next one.
        SetBackupCopyForTesting(nullptr);
        SetupFormsTest::TearDown();
    }
    // The dialog with the grade chosen, its 초기화 시작 answered with answer.
    TStuClearF* ClearGrade(int grade, int answer = IDYES) {
        auto* f = Open<TStuClearF>();
        const int index = f->ComboBox_Hak->Items()->IndexOf(IntToStr(grade) + " 학년");
        EXPECT_GE(index, 0);
        Choose(f->ComboBox_Hak, index);
        // Queued before the click, because the question comes up while the click is being handled.
        dialogs->QueueAnswer(answer);
        formstest::ClickControl(f->Button_Clear);
        return f;
    }
    // The raw bytes of the table file, header included, so an equal result means that nothing in
    // the file changed.
    std::string Table() const { return dir.Read(IntToStr(ProcessingYear) + "data/student.dbf"); }
};

TEST_F(RegisterClearing, OffersTheGradesThatHaveClasses) {
    // The numbers after the year are the class counts of grades 1, 2 and 3. Grade 2 has none, so
    // only grades 1 and 3 are offered.
    Start(2012, 4, 0, 2);
    auto* f = Open<TStuClearF>();
    EXPECT_EQ(StuClearF, f);
    EXPECT_EQ(f->Caption(), "명렬표 초기화");
    TStrings* items = f->ComboBox_Hak->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Strings(0), "1 학년");
    EXPECT_EQ(items->Strings(1), "3 학년");
    // The grade number travels in the item's object slot, because the position does not give it:
    // index 1 is grade 3 here.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(items->Objects(1)), 3);
    EXPECT_EQ(f->ComboBox_Hak->ItemIndex(), 0);
    EXPECT_EQ(f->ComboBox_Hak->DropDownCount(), 2);
    delete f;
    EXPECT_EQ(StuClearF, nullptr);
}

TEST_F(RegisterClearing, BacksUpTheWholeTableThenEmptiesOnlyTheChosenGrade) {
    Start(2012, 4, 0, 2);
    // Grade 2 has no classes in this setup, yet its slots exist and can hold a student, who must
    // survive the clearing too.
    FillSlots({{1, 1, 1}, {1, 4, 80}, {2, 3, 7}, {3, 1, 1}, {3, 2, 80}});
    const std::string before = Table();
    auto* f = ClearGrade(3);

    ASSERT_EQ(dialogs->Calls.size(), 2u);
    EXPECT_EQ(dialogs->Calls[0].Text, "초기화를 진행 하시면 복구가 불가능 합니다.\n초기화를 진행하시겠습니까?");
    EXPECT_EQ(dialogs->Calls[0].Caption, "명렬표 초기화");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_YESNO));
    EXPECT_EQ(dialogs->Calls[1].Text, "초기화가 완료 되었습니다.");
    EXPECT_EQ(dialogs->Calls[1].Caption, "사용자 확인");

    const auto backups = BackupFiles(dir, 2012);
    ASSERT_EQ(backups.size(), 1u);
    // Only the two ends of the name are checked, since the clock is not fixed in this test and the
    // time stands between them.
    EXPECT_EQ(backups[0].substr(0, 8), "student_");
    EXPECT_EQ(backups[0].substr(backups[0].size() - 4), ".DBF");
    EXPECT_EQ(dir.Read("2012data/BackUp/" + backups[0]), before) << "the table as it was";

    EXPECT_EQ(Personal(3, 1, 1), "");
    EXPECT_EQ(Personal(3, 2, 80), "");
    EXPECT_NE(Personal(1, 1, 1), "") << "other grades keep their students";
    EXPECT_NE(Personal(1, 4, 80), "");
    EXPECT_NE(Personal(2, 3, 7), "");
    EXPECT_NE(Personal(1, 4, 80).find("학생1-4-80"), std::string::npos);
    EXPECT_NE(Personal(3, 2, 80), "<no slot>") << "the slots stay";
    EXPECT_EQ(Table().size(), before.size()) << "no record added or removed";
    EXPECT_TRUE(Freed(f));
}

TEST_F(RegisterClearing, NoToTheQuestionChangesNothing) {
    Start();
    FillSlots({{2, 1, 1}});
    const std::string before = Table();
    auto* f = ClearGrade(2, IDNO);
    EXPECT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(Table(), before);
    // The backup folder is not made until the question is answered with yes.
    EXPECT_FALSE(dir.Exists("2012data/BackUp"));
    // Pending messages run first, so a release of the form that was still queued would show in the
    // next check.
    Application->ProcessMessages();
    EXPECT_EQ(Application->FindComponent(f->Name()), f) << "the dialog stays open";
}

TEST_F(RegisterClearing, ABackupThatFailsOrDiffersClearsNothing) {
    struct Case {
        const char* Name;
        TBackupCopy Copy;  // nullptr: the real copy
        bool BackUpIsAFile;
    };
    const Case cases[] = {
        {"BackUp is a file", nullptr, true},
        {"copy refused", [](const AnsiString&, const AnsiString&) { return false; }, false},
        {"copy cut short",
         [](const AnsiString& from, const AnsiString& to) {
             // The copy is cut to 1000 bytes but still reports success, so the dialog has to
             // notice the difference by itself.
             return CopyFile(from, to, true) && [&] {
                 std::FILE* f = OpenStreamFile(to, "r+b");
                 if (!f) return false;
                 const bool ok = ::ftruncate(fileno(f), 1000) == 0;
                 std::fclose(f);
                 return ok;
             }();
         },
         false},
        {"one byte differs",
         [](const AnsiString& from, const AnsiString& to) {
             if (!CopyFile(from, to, true)) return false;
             std::FILE* f = OpenStreamFile(to, "r+b");
             if (!f) return false;
             // Overwrites the second byte from the end. The size stays the same, so only comparing
             // the contents can reveal it.
             std::fseek(f, -2, SEEK_END);
             std::fputc('#', f);
             std::fclose(f);
             return true;
         },
         false},
    };
    Start();
    FillSlots({{1, 2, 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.BackUpIsAFile) dir.Write("2012data/BackUp", "not a folder");
        else std::remove(dir.File("2012data/BackUp").c_str());
        SetBackupCopyForTesting(c.Copy);
        const std::string before = Table();
        dialogs->Calls.clear();
        auto* f = ClearGrade(1);

        ASSERT_EQ(dialogs->Calls.size(), 2u);
        EXPECT_EQ(dialogs->Calls[1].Text, "명렬표를 백업하지 못하여 초기화를 하지 않았습니다.");
        EXPECT_EQ(dialogs->Calls[1].Flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(Table(), before) << "nothing cleared";
        EXPECT_NE(Personal(1, 2, 3), "");
        if (!c.BackUpIsAFile) {
            EXPECT_TRUE(BackupFiles(dir, 2012).empty()) << "no broken copy is left";
        }
        // After a refused backup the dialog stays open, so it is deleted here before the next case
        // opens its own.
        delete f;
    }
}

TEST_F(RegisterClearing, ASecondResetInTheSameSecondKeepsTheFirstBackup) {
    Start(2012, 2, 2, 2);
    SetClockForTesting(FixedClock);
    FillSlots({{1, 1, 1}, {2, 1, 1}});
    const std::string original = Table();
    ClearGrade(1);
    const std::string afterFirst = Table();
    // If the first clearing changed nothing, both backups would be equal and the checks below
    // could not tell them apart.
    ASSERT_NE(afterFirst, original);
    ClearGrade(2);

    const auto backups = BackupFiles(dir, 2012);
    // The sorted list has the first backup in front, because '.' sorts before '_': "09.DBF" comes
    // before "09_1.DBF".
    ASSERT_EQ(backups, (std::vector<std::string>{"student_2024_03_05_15_07_09.DBF",
                                                 "student_2024_03_05_15_07_09_1.DBF"}));
    EXPECT_EQ(dir.Read("2012data/BackUp/" + backups[0]), original);
    // The second backup is taken with grade 1 already emptied, so it matches the table between the
    // two clearings.
    EXPECT_EQ(dir.Read("2012data/BackUp/" + backups[1]), afterFirst);
    EXPECT_EQ(Personal(2, 1, 1), "");
}

TEST_F(RegisterClearing, RunsAsAModalDialogAndFreesItself) {
    Start();
    FillSlots({{2, 2, 2}});
    StuClearF = new TStuClearF(Application);
    StuClearF->AfterConstruction();
    TStuClearF* dialog = StuClearF;
    // The user's part, once the dialog is on screen.
    TTimer script(nullptr);
    script.SetInterval(10);
    // ShowModal does not return until the dialog closes, so the choice and the click have to come
    // from a timer that fires inside its message loop.
    script.SetOnTimer([&](TObject*) {
        // Switched off first, so that a tick arriving while the message boxes are handled cannot
        // click a second time.
        script.SetEnabled(false);
        Choose(dialog->ComboBox_Hak, 1);
        dialogs->QueueAnswer(IDYES);
        formstest::ClickControl(dialog->Button_Clear);
    });
    StuClearF->ShowModal();
    // The dialog may be freed only after ShowModal has returned, so the test runs messages until
    // the global pointer is null.
    EXPECT_TRUE(RunUntil([] { return StuClearF == nullptr; }));
    EXPECT_EQ(Personal(2, 2, 2), "");
    EXPECT_EQ(BackupFiles(dir, 2012).size(), 1u);
}

// A BackUp link another account put in a shared (sticky) year folder is not followed: the
// copy of the whole register does not land where it points, and nothing is cleared (before:
// the copy went there and the grade was cleared).
TEST_F(RegisterClearing, ABackUpLinkAnotherAccountPlantedTakesNoCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another account";
    Start();
    FillSlots({{1, 2, 3}});
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    // Write permission for everyone lets the other account create an entry here; the sticky bit
    // keeps it from removing entries it does not own.
    ASSERT_EQ(::chmod(dir.File("2012data").c_str(), 01777), 0);
    dir.MakeDir("elsewhere");
    ASSERT_EQ(::chmod(dir.File("elsewhere").c_str(), 0777), 0);
    const std::string link = dir.File("2012data/BackUp"), to = dir.File("elsewhere");
    // The link is made in a child, since changing the user there leaves the test itself running as
    // root. Exit code 90 means the change of user failed, 91 that the link could not be made.
    ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                  if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
                  return ::symlink(to.c_str(), link.c_str()) == 0 ? 0 : 91;
              })),
              0);
    const std::string before = Table();
    auto* f = ClearGrade(1);
    ASSERT_EQ(dialogs->Calls.size(), 2u);
    EXPECT_EQ(dialogs->Calls[1].Text, "명렬표를 백업하지 못하여 초기화를 하지 않았습니다.");
    EXPECT_EQ(Table(), before) << "nothing cleared";
    // The unchanged table alone would not show that the copy was held back, so the link's target
    // is checked as well.
    EXPECT_TRUE(std::filesystem::is_empty(to)) << "no copy where the link points";
    delete f;
}

}  // namespace
}  // namespace setuptest
