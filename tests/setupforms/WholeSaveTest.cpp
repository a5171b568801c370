// Saves of the setup forms killed before each of their writes in turn: the register form's
// class and the school form's settings with the school record are found old or new, never
// part of each.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/STD.h"
#include "app/school.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "shared/SchoolRecord.h"
#include "shared/StudentTable.h"
#include "tests/support/PowerCut.h"
#include "tests/support/SetupFixture.h"

namespace setuptest {
namespace {

// The records of a table file, as its header counts them.
std::vector<std::string> Records(const std::string& bytes) {
    std::vector<std::string> records;
    if (bytes.size() < 32) return records;
    auto word = [&](std::size_t at) { return std::size_t(Byte(bytes[at])) | std::size_t(Byte(bytes[at + 1])) << 8; };
    const std::size_t count = word(4) | word(6) << 16, header = word(8), length = word(10);
    for (std::size_t r = 0; r < count && length && header + (r + 1) * length <= bytes.size(); ++r)
        records.push_back(bytes.substr(header + r * length, length));
    return records;
}

class WholeSaves : public SetupFormsTest {
protected:
    // The save journals left beside the settings and the school record.
    int Journals() const {
        int n = 0;
        for (const char* folder : {"ini", "2012data"})
            for (const auto& e : std::filesystem::directory_iterator(dir.File(folder)))
                n += savejournal::IsJournalName(e.path().filename().string());
        return n;
    }
    // The reader settings, eight keys, and the screen settings with a postal code.
    void PutSettings() {
        dir.Write("ini/ReaderSet.ini",
                  "[Set]\r\nReader=0\r\nPort=0\r\nBaud=0\r\nParity=0\r\nDatabit=0\r\nStopbit=0\r\nOmrCount=1\r\n"
                  "ScanSensorShow=0\r\n");
        TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").WriteString("screen", "zipcode", "111-111");
    }
    // The school form as the menu opens it, with the user's choices; each save runs in a
    // child, which has a copy of it (a child cannot make a form: the painting threads are the
    // parent's).
    TschoolForm1* ChangedSchoolForm() {
        TschoolForm1* f = OpenSchoolForm1();
        Choose(f->ComboBox13, 1);
        Choose(f->ComboBox6, 2);
        Choose(f->ComboBox7, 1);
        Choose(f->ComboBox4, 2);
        Choose(f->ComboBox9, 2);
        Choose(f->ComboBox10, 1);
        Choose(f->ComboBox11, 1);
        Choose(f->ComboBox5, 0);
        f->CSpinEdit1->SetValue(7);
        f->DBEdit2->SetText("222-222");
        return f;
    }
    // save in a child killed before its n-th write: the child's exit code (0: it ended).
    static int KilledAt(int n, const std::function<void()>& save) {
        return zvtest::WaitChild(zvtest::StartChild([&] {
            writecount::KillAt(n);
            save();
            return 0;
        }));
    }
};

// The register form's save of a class of 40, killed before each of its writes (before: the
// save posted row by row, and a kill at the 11th, 21st or 31st record write left 31, 21 or
// 11 rows old and the rest new).
TEST_F(WholeSaves, TheRegisterFormsSaveKilledAtEachWriteLeavesTheClassOldOrNew) {
    Start(2012, 3, 3, 3);
    const AnsiString data = dir.AnsiPath() + "2012data\\";
    for (int n = 1; n <= 40; ++n)
        formstest::PutStudentFields(data, 1, 1, n, {{student::NAME, "옛" + IntToStr(n)}, {student::JAEHAK, "1"}});
    const std::string file = dir.File("2012data/student.dbf");
    const std::string before = zvtest::ReadFileBytes(file);
    RunCommand(&TMainForm::N4Click);
    TstdForm1* f = nullptr;
    RunUntil([&] { return (f = dynamic_cast<TstdForm1*>(main->ActiveMDIChild())) != nullptr; });
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->StringGrid1->Cells(TstdForm1::colName, 40), "옛40");
    for (int r = 1; r <= 40; ++r) f->StringGrid1->SetCells(TstdForm1::colName, r, "새" + IntToStr(r));
    auto save = [&] { f->SpeedButton2Click(f->SpeedButton2); };

    ASSERT_EQ(KilledAt(0, save), 0);
    const auto oldRecords = Records(before), newRecords = Records(zvtest::ReadFileBytes(file));
    ASSERT_EQ(newRecords.size(), oldRecords.size());
    int changed = 0;
    for (std::size_t r = 0; r < oldRecords.size(); ++r) changed += oldRecords[r] != newRecords[r];
    ASSERT_EQ(changed, 40);

    std::vector<std::string> mixed;
    int kills = 0;
    for (int n = 1; n < 300; ++n) {
        ASSERT_TRUE(zvtest::WriteFileBytes(file, before));
        const int code = KilledAt(n, save);
        if (code == 0) break;
        ASSERT_EQ(code, 128 + SIGKILL);
        ++kills;
        const auto got = Records(zvtest::ReadFileBytes(file));
        int asOld = 0, asNew = 0, neither = 0;
        for (std::size_t r = 0; r < oldRecords.size(); ++r) {
            if (r >= got.size()) ++neither;
            else if (oldRecords[r] == newRecords[r]) continue;
            else if (got[r] == newRecords[r]) ++asNew;
            else if (got[r] == oldRecords[r]) ++asOld;
            else ++neither;
        }
        if (neither || (asOld && asNew))
            mixed.push_back("killed at write " + std::to_string(n) + ": " + std::to_string(asNew) + " rows new, " +
                            std::to_string(asOld) + " old, " + std::to_string(neither) + " neither");
    }
    EXPECT_EQ(mixed, std::vector<std::string>());
    EXPECT_GE(kills, 2);
}

// The school form's save, killed before each of its writes and then the form opened again:
// the reader settings, the screen settings and the school record are all as they were or
// all as saved (before: eight settings written one by one and the record after, so a kill
// left, say, Reader, Port and Baud new and Parity, Databit and Stopbit old).
TEST_F(WholeSaves, TheSchoolFormsSaveKilledAtEachWriteLeavesSettingsAndRecordOldOrNew) {
    Start();
    const AnsiString readerSet = dir.AnsiPath() + "ini\\ReaderSet.ini";
    PutSettings();
    const std::string settingsBefore[2] = {dir.Read("ini/ReaderSet.ini"), dir.Read("ini/VEDiv.ini")};
    const std::string school = dir.File("2012data/school.dbf");
    const std::string schoolBefore = zvtest::ReadFileBytes(school);
    auto restore = [&] {
        dir.Write("ini/ReaderSet.ini", settingsBefore[0]);
        dir.Write("ini/VEDiv.ini", settingsBefore[1]);
        ASSERT_TRUE(zvtest::WriteFileBytes(school, schoolBefore));
    };
    // What the save writes, as read back.
    auto state = [&] {
        std::string s;
        TIniFile reader(readerSet), screen(dir.AnsiPath() + "ini\\VEDiv.ini");
        for (const char* k : {"Reader", "Port", "Baud", "Parity", "Databit", "Stopbit", "OmrCount", "ScanSensorShow"})
            s += std::string(k) + "=" + reader.ReadString("Set", k, "-") + " ";
        for (const char* k : {"screenkind", "zipcode"}) s += std::string(k) + "=" + screen.ReadString("screen", k, "-") + " ";
        for (const char* f : {school::ONEEND, school::TWOEND, school::THREEEND, school::CTYPE, school::RTYPE,
                              school::RPORT, school::SCODE})
            s += std::string(f) + "=" + SchoolField(f) + " ";
        return s;
    };
    TschoolForm1* f = ChangedSchoolForm();
    auto save = [&] { f->SpeedButton2Click(f->SpeedButton2); };
    const std::string oldState = state();
    ASSERT_EQ(KilledAt(0, save), 0);
    const std::string newState = state();
    ASSERT_NE(newState, oldState);
    EXPECT_EQ(Journals(), 0);

    // Read back after what the next opening of the form and the program's start-up do
    // first, and by a plain read of the settings and the record, which puts the save back
    // as well (before: a read before the form's reopening saw new settings beside the old
    // record).
    for (const bool reopened : {true, false}) {
        SCOPED_TRACE(reopened ? "after the form's reopening" : "read at once");
        std::vector<std::string> mixed;
        int kills = 0;
        for (int n = 1; n < 200; ++n) {
            restore();
            const int code = KilledAt(n, save);
            if (code == 0) break;
            ASSERT_EQ(code, 128 + SIGKILL);
            ++kills;
            if (reopened) PutBackKilledSchoolSave();
            const std::string got = state();
            if (got != oldState && got != newState)
                mixed.push_back("killed at write " + std::to_string(n) + ": " + got);
        }
        EXPECT_EQ(mixed, std::vector<std::string>()) << "old: " << oldState << "\nnew: " << newState;
        EXPECT_GE(kills, 8);
        PutBackKilledSchoolSave();
        EXPECT_EQ(Journals(), 0);
    }
}

// The school form's save killed at each write, the reader settings rewritten under a journal
// of their own inside the save's (two journals over one file): the first start after the kill
// puts everything back, says nothing, and leaves no journal (before: the first put back moved
// the file's times, and the second journal said at every start that another program had
// rewritten it, and stayed).
std::vector<std::string> said;
void Said(const std::string& text) { said.push_back(text); }

TEST_F(WholeSaves, ASchoolSaveKilledInsideASettingsRewriteIsPutBackAtOnceWithoutAWord) {
    Start();
    PutSettings();
    const std::string files[3] = {dir.File("ini/ReaderSet.ini"), dir.File("ini/VEDiv.ini"),
                                  dir.File("2012data/school.dbf")};
    std::string before[3];
    for (int i = 0; i < 3; ++i) before[i] = zvtest::ReadFileBytes(files[i]);
    // A second name keeps the reader settings from being replaced: they are rewritten in place,
    // under a journal of the rewrite's own.
    ASSERT_EQ(::link(files[0].c_str(), dir.File("ReaderSet-also.ini").c_str()), 0);
    TschoolForm1* f = ChangedSchoolForm();
    auto save = [&] { f->SpeedButton2Click(f->SpeedButton2); };
    savejournal::SetSayHook(&Said);
    std::vector<std::string> wrong;
    int kills = 0, nested = 0;
    for (int n = 1; n < 200; ++n) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(zvtest::WriteFileBytes(files[i], before[i]));
        struct stat st {};
        ASSERT_TRUE(::stat(files[0].c_str(), &st) == 0 && st.st_nlink == 2);
        const int code = KilledAt(n, save);
        if (code == 0) break;
        ASSERT_EQ(code, 128 + SIGKILL);
        ++kills;
        int overReaderSet = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("ini")))
            overReaderSet += e.path().filename().string().rfind(".ReaderSet.ini.journal-", 0) == 0;
        nested += overReaderSet > 1;
        said.clear();
        std::string why;
        for (const std::string& file : files)
            if (savejournal::Settle(file, &why) != 0) wrong.push_back("write " + std::to_string(n) + ": refused: " + why);
        for (const std::string& s : said) wrong.push_back("write " + std::to_string(n) + ": said: " + s);
        for (int i = 0; i < 3; ++i)
            if (zvtest::ReadFileBytes(files[i]) != before[i])
                wrong.push_back("write " + std::to_string(n) + ": " + files[i] + " not put back");
        if (Journals() != 0) wrong.push_back("write " + std::to_string(n) + ": journals left");
    }
    savejournal::SetSayHook(nullptr);
    EXPECT_EQ(wrong, std::vector<std::string>());
    EXPECT_GE(kills, 8);
    EXPECT_GT(nested, 0) << "no kill left two journals over the reader settings";
}

// The school form's save cut by a power cut inside each of its flushes in turn (each journal
// holding what its last finished flush made durable, its head as the save left it): the next
// start puts the save back or finds it done, without a word, the settings and the record all
// old or all new, and the next save stands (before: a cut in the flush of a group of writes
// left a settings journal whose head counted entries the disk had lost: boxes at every start,
// the school table and the settings closed to everyone, the reader settings half saved).
TEST_F(WholeSaves, ASchoolSaveCutByAPowerCutInAnyFlushIsPutBackAndLocksNobodyOut) {
    Start();
    PutSettings();
    const std::string files[3] = {dir.File("ini/ReaderSet.ini"), dir.File("ini/VEDiv.ini"),
                                  dir.File("2012data/school.dbf")};
    std::string before[3];
    for (int i = 0; i < 3; ++i) before[i] = zvtest::ReadFileBytes(files[i]);
    // The reader settings rewritten in place as well, under a journal of their own.
    ASSERT_EQ(::link(files[0].c_str(), dir.File("ReaderSet-also.ini").c_str()), 0);
    auto state = [&] {
        std::string s;
        TIniFile reader(dir.AnsiPath() + "ini\\ReaderSet.ini"), screen(dir.AnsiPath() + "ini\\VEDiv.ini");
        for (const char* k : {"Reader", "Port", "Baud", "Parity", "Databit", "Stopbit", "OmrCount", "ScanSensorShow"})
            s += std::string(k) + "=" + reader.ReadString("Set", k, "-") + " ";
        s += "zipcode=" + screen.ReadString("screen", "zipcode", "-") + " ";
        for (const char* f : {school::ONEEND, school::TWOEND, school::THREEEND, school::CTYPE, school::RPORT})
            s += std::string(f) + "=" + SchoolField(f) + " ";
        return s;
    };
    TschoolForm1* f = ChangedSchoolForm();
    const std::vector<std::string> folders = {dir.File("ini"), dir.File("2012data"), dir.Path()};
    // The save in a child, cut in its n-th flush (0: it ends): the child's exit code; its
    // flushes when it ended.
    long flushes = 0;
    auto cutAt = [&](long n) {
        const std::string out = dir.File("flushes");
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            zvtest::powercut::ArmAt(n, folders);
            f->SpeedButton2Click(f->SpeedButton2);
            return zvtest::WriteFileBytes(out, std::to_string(zvtest::powercut::Flushes())) ? 0 : 1;
        }));
        if (code == 0) flushes = std::atol(dir.Read("flushes").c_str());
        ::unlink(out.c_str());
        return code;
    };
    const std::string oldState = state();
    ASSERT_EQ(cutAt(0), 0);
    const std::string newState = state();
    ASSERT_NE(newState, oldState);
    ASSERT_GE(flushes, 4);
    const long all = flushes;
    std::string after[3];
    for (int i = 0; i < 3; ++i) after[i] = zvtest::ReadFileBytes(files[i]);
    savejournal::SetSayHook(&Said);
    std::vector<std::string> wrong;
    for (long n = 1; n <= all; ++n) {
        const std::string at = "cut in flush " + std::to_string(n) + ": ";
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(zvtest::WriteFileBytes(files[i], before[i]));
        ASSERT_EQ(cutAt(n), 128 + SIGKILL) << at;
        said.clear();
        // The next start, then a plain open of each file.
        PutBackKilledSchoolSave();
        std::string why;
        for (const std::string& file : files)
            if (savejournal::Settle(file, &why) != 0) wrong.push_back(at + "refused: " + why);
        for (const std::string& s : said) wrong.push_back(at + "said: " + s);
        const std::string got = state();
        if (got != oldState && got != newState) wrong.push_back(at + "mixed: " + got);
        for (int i = 0; i < 3; ++i) {
            const std::string bytes = zvtest::ReadFileBytes(files[i]);
            if (bytes != before[i] && bytes != after[i]) wrong.push_back(at + files[i] + " half saved");
        }
        if (Journals() != 0) wrong.push_back(at + "journals left");
        // The next save stands.
        if (cutAt(0) != 0 || state() != newState) wrong.push_back(at + "the next save did not stand");
    }
    savejournal::SetSayHook(nullptr);
    EXPECT_EQ(wrong, std::vector<std::string>()) << "old: " << oldState << "\nnew: " << newState;
}

// The same for a save that asks first: a colleague saved grade 3's count, which this form
// changed too, and a port it left alone; the teacher answers "예". The save reads the files,
// lets them go while it asks, and reads them again before it writes: killed at any of its
// writes it leaves the colleague's save and this one whole or not at all.
TEST_F(WholeSaves, ASchoolSaveThatAskedKilledAtEachWriteLeavesItsFilesOldOrNew) {
    Start();
    TschoolForm1* f = OpenSchoolForm1();
    ASSERT_TRUE(f->Loaded());
    Choose(f->ComboBox13, 1);
    Choose(f->ComboBox9, 2);
    f->CSpinEdit3->SetValue(7);
    {
        // The colleague's save.
        TIniFile(dir.AnsiPath() + "ini\\ReaderSet.ini").WriteString("Set", "Port", "3");
        TTable t(nullptr);
        t.SetDatabaseName(dir.AnsiPath() + "2012data\\");
        t.SetTableName("school.dbf");
        t.Open();
        school::WriteText(&t, school::THREEEND, "9");
        school::WriteText(&t, school::RPORT, "4");
        t.Post();
    }
    const std::string files[] = {"ini/ReaderSet.ini", "ini/VEDiv.ini", "2012data/school.dbf"};
    std::string before[3];
    for (int i = 0; i < 3; ++i) before[i] = zvtest::ReadFileBytes(dir.File(files[i]));
    auto state = [&] {
        TIniFile reader(dir.AnsiPath() + "ini\\ReaderSet.ini");
        std::string s;
        for (const char* k : {"Port", "Parity"}) s += std::string(k) + "=" + reader.ReadString("Set", k, "-") + " ";
        for (const char* field : {school::THREEEND, school::RPORT})
            s += std::string(field) + "=" + SchoolField(field) + " ";
        return s;
    };
    auto save = [&] {
        dialogs->QueueAnswer(IDYES);
        f->SpeedButton2Click(f->SpeedButton2);
    };
    const std::string oldState = state();
    ASSERT_EQ(KilledAt(0, save), 0);
    const std::string newState = state();
    ASSERT_EQ(newState, "Port=3 Parity=2 THREEEND=7 RPORT=4 ");
    EXPECT_EQ(Journals(), 0);

    std::vector<std::string> mixed;
    int kills = 0;
    for (int n = 1; n < 200; ++n) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(zvtest::WriteFileBytes(dir.File(files[i]), before[i]));
        const int code = KilledAt(n, save);
        if (code == 0) break;
        ASSERT_EQ(code, 128 + SIGKILL);
        ++kills;
        PutBackKilledSchoolSave();
        const std::string got = state();
        if (got != oldState && got != newState) mixed.push_back("killed at write " + std::to_string(n) + ": " + got);
    }
    EXPECT_EQ(mixed, std::vector<std::string>()) << "old: " << oldState << "\nnew: " << newState;
    EXPECT_GE(kills, 8);
    EXPECT_EQ(Journals(), 0);
}

// A save that cannot write the reader settings (a file-size limit it exceeds, as a full disk
// would) says so and leaves the screen settings it had written, the reader settings and the
// record as they were (before: the screen settings written before the refusal stayed).
TEST_F(WholeSaves, ASchoolSaveThatCannotFinishSaysSoAndLeavesEverythingAsItWas) {
    Start();
    std::string readerSet = "[Set]\r\nReader=0\r\nPort=0\r\n";
    while (readerSet.size() < 64 * 1024) readerSet += "; the settings of the card reader\r\n";
    dir.Write("ini/ReaderSet.ini", readerSet);
    TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").WriteString("screen", "zipcode", "111-111");
    const std::string veDivBefore = dir.Read("ini/VEDiv.ini");
    const std::string school = dir.File("2012data/school.dbf");
    const std::string schoolBefore = zvtest::ReadFileBytes(school);
    ASSERT_LT(veDivBefore.size(), 16 * 1024u);
    TschoolForm1* f = OpenSchoolForm1();
    Choose(f->ComboBox13, 1);
    Choose(f->ComboBox6, 2);
    f->CSpinEdit1->SetValue(9);
    f->DBEdit2->SetText("333-333");
    const int code = zvtest::WaitChild(zvtest::StartChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {32 * 1024, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
        dialogs->Calls.clear();
        f->SpeedButton2Click(f->SpeedButton2);
        if (dialogs->Calls.size() != 1) return 91;
        const AnsiString text = dialogs->Calls[0].Text;
        std::fprintf(stderr, "%s\n", cp949::ToUtf8(text).c_str());
        if (text.rfind("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n", 0) != 0) return 92;
        return text.find("저장하기 전 그대로입니다") == AnsiString::npos ? 93 : 0;
    }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").ReadString("screen", "zipcode", "-"), "111-111");
    EXPECT_EQ(dir.Read("ini/ReaderSet.ini"), readerSet);
    EXPECT_EQ(Records(zvtest::ReadFileBytes(school)), Records(schoolBefore));
    EXPECT_EQ(Journals(), 0);
}

}  // namespace
}  // namespace setuptest
