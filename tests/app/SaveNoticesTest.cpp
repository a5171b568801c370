// What an open goes on past (a file written since a killed save began) reaches the teacher in
// a box after the open, once a run, not on standard error alone.
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/controls/Forms.h"
#include "platform/controls/SaveNotices.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "scores/ScoreFiles.h"
#include "tests/app/AppTestFixture.h"
#include "tests/scores/ScoreSaveHelpers.h"

namespace {

constexpr const char* kFile = ".\\2014data\\05-1-01.dbf";

class SaveNotices : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir.MakeDir("2014data");
    }
    // A save of every slot killed at its 100th write, then a corrected copy written over the
    // torn file in place before the program opens it again.
    void KillASaveAndCopyOver(const std::string& name = "05-1-01.dbf") {
        const std::string old = zvtest::ScoreImage(2);
        dir.Write("2014data/" + name, old);
        const AnsiString path = ".\\2014data\\" + name;
        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      writecount::KillAt(100);
                      zvtest::FillAll(path, 66);
                      return 0;
                  })),
                  128 + SIGKILL);
        ASSERT_FALSE(dir.Read("2014data/" + name) == old) << "the kill left the file whole";
        std::string copy = old;
        copy[copy.size() - 20] = '8';
        const int fd = ::open(dir.File("2014data/" + name).c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, copy.data(), copy.size()), ssize_t(copy.size()));
        ::close(fd);
    }
    static void Open(const AnsiString& path = kFile) { TScoreFile f(ExamScoreFile, path, TScoreFile::smRead); }
};

TEST_F(SaveNotices, WhatAnOpenLeftAloneIsShownOnceAfterTheOpen) {
    InitForms();  // before the scripted boxes: the application installs its own
    zvtest::TScriptedDialogs dialogs;
    KillASaveAndCopyOver();
    const std::string copy = dir.Read("2014data/05-1-01.dbf");

    Open();
    EXPECT_TRUE(dialogs.Calls.empty()) << "a box inside the open would stop it half-way";
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Caption, "끝나지 않은 저장");
    EXPECT_EQ(dialogs.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    const AnsiString& text = dialogs.Calls[0].Text;
    EXPECT_NE(text.find("05-1-01.dbf\" 파일은"), AnsiString::npos) << text;
    EXPECT_NE(text.find("다른 프로그램이 고쳐 썼으므로"), AnsiString::npos) << text;
    EXPECT_NE(text.back(), ' ');
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == copy) << "the copy is kept";

    // Every later open, and the next start's look at the folder, say the same: not again.
    Open();
    Open();
    RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
    Application->ProcessMessages();
    EXPECT_EQ(dialogs.Calls.size(), 1u);
}

// Opens on another thread (a save's worker) reach the window's thread: one box for all of
// what came before the loop turned.
TEST_F(SaveNotices, WordsFromAnyThreadComeTogetherInOneBox) {
    InitForms();
    zvtest::TScriptedDialogs dialogs;
    KillASaveAndCopyOver("05-1-01.dbf");
    KillASaveAndCopyOver("05-1-02.dbf");
    std::thread worker([] {
        Open(".\\2014data\\05-1-01.dbf");
        Open(".\\2014data\\05-1-02.dbf");
    });
    worker.join();
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    const AnsiString& text = dialogs.Calls[0].Text;
    const std::size_t first = text.find("05-1-01.dbf\" 파일은"), second = text.find("05-1-02.dbf\" 파일은");
    ASSERT_NE(first, AnsiString::npos) << text;
    ASSERT_NE(second, AnsiString::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("\n\n"), AnsiString::npos) << "a paragraph a file";
}

// What another account's planted journals make an open say: a line for each, naming the
// planter's journal.
std::string PlantedLine(const char* account, int n) {
    char journal[64];
    std::snprintf(journal, sizeof journal, ".03-2-05.dbf.journal-%06d", n);
    return std::string("\"03-2-05.dbf\" 파일이 없습니다. ") + account + " 계정의 \"" + journal +
           "\"은 이 파일의 저장 기록 이름이지만 기록이라기에는 너무 커서 읽지 않았고 그대로 두었습니다. ";
}

int Count(const AnsiString& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != AnsiString::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A thousand planted journals, said line by line or in one text: one box that names a handful
// of them and counts the rest (before: one box of all thousand, far taller than the screen).
TEST_F(SaveNotices, AThousandNoticesMakeOneBoxThatNamesAHandfulAndCountsTheRest) {
    InitForms();
    const struct {
        const char* Name;
        const char* Account;
        bool OneText;
    } cases[] = {
        {"a call a journal", "planterA", false},
        {"all in one text", "planterB", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        zvtest::TScriptedDialogs dialogs;
        std::string all;
        for (int n = 0; n < 1000; ++n) {
            if (c.OneText)
                all += PlantedLine(c.Account, n) + "\n";
            else
                SaveNoticesSay(PlantedLine(c.Account, n));
        }
        if (c.OneText) SaveNoticesSay(all);
        Application->ProcessMessages();
        ASSERT_EQ(dialogs.Calls.size(), 1u);
        const AnsiString& text = dialogs.Calls[0].Text;
        EXPECT_EQ(Count(text, ".03-2-05.dbf.journal-"), kSaveNoticesShown) << text;
        EXPECT_NE(text.find(PlantedLine(c.Account, 0).substr(0, 40)), AnsiString::npos);
        EXPECT_NE(text.find(SaveNoticesMore(1000 - kSaveNoticesShown)), AnsiString::npos) << text;
        EXPECT_EQ(text.find(SaveNoticesMore(1000 - kSaveNoticesShown)), text.size() - SaveNoticesMore(995).size());
    }
}

// One notice of a thousand planted journals' sentences (an open that met them all): the box
// shows its first bytes and marks the cut.
TEST_F(SaveNotices, ANoticeOfAThousandSentencesIsCutToABoxsShare) {
    InitForms();
    zvtest::TScriptedDialogs dialogs;
    std::string all;
    for (int n = 0; n < 1000; ++n) all += PlantedLine("planterC", n);
    SaveNoticesSay(all);
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    const AnsiString& text = dialogs.Calls[0].Text;
    EXPECT_LE(text.size(), kSaveNoticeBytes + std::strlen(SaveNoticeCutMark()));
    EXPECT_EQ(text.substr(text.size() - std::strlen(SaveNoticeCutMark())), SaveNoticeCutMark());
    EXPECT_LE(Count(text, ".03-2-05.dbf.journal-"), int(kSaveNoticeBytes / PlantedLine("planterC", 0).size()) + 1);
    EXPECT_EQ(text.compare(0, 100, all, 0, 100), 0);
}

// One notice said again, alone or among others, in one text or in texts that reach one box or
// later ones: every box of the run together names it once.
TEST_F(SaveNotices, TheSameNoticeIsNeverShownTwiceInOneRun) {
    InitForms();
    zvtest::TScriptedDialogs dialogs;
    const std::string a = PlantedLine("twiceA", 1), b = PlantedLine("twiceB", 2), c = PlantedLine("twiceC", 3);
    SaveNoticesSay(a + "\n" + b);
    SaveNoticesSay(b + "\n" + a + "\n" + a);
    Application->ProcessMessages();
    SaveNoticesSay(a);
    SaveNoticesSay(c + "\r\n" + b + "  ");
    Application->ProcessMessages();
    SaveNoticesSay(c);
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 2u);
    std::string shown;
    for (const auto& call : dialogs.Calls) shown += call.Text + "\n";
    for (const char* account : {"twiceA", "twiceB", "twiceC"}) EXPECT_EQ(Count(shown, account), 1) << account << "\n" << shown;
}

// The box waits for the end of a wait under way on the window's thread, a save's lock wait past
// its bound (whose turns run the loop) or a conversion: never opened inside it (before: it
// opened in the wait's turn, and the wait's notice stood still behind it), shown once after.
TEST_F(SaveNotices, TheBoxNeverOpensInsideAWaitAndShowsOnceAfter) {
    InitForms();
    zvtest::TScriptedDialogs dialogs;
    const std::string file = dir.File("2014data/05-1-01.dbf");
    ASSERT_TRUE(zvtest::WriteFileBytes(file, std::string("scores")));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = zvtest::StartChild([&] {
        zvtest::BoundChildTime(60);
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 91;
        (void)!::write(ready[1], "r", 1);
        ::pause();
        return 0;
    });
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    // A save's lock wait: an open on another thread says something during the wait's turns.
    int ticks = 0, boxesInWait = 0;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 1) std::thread([] { SaveNoticesSay(PlantedLine("inTheWait", 1)); }).join();
        boxesInWait = int(dialogs.Calls.size());
    };
    bool busy = false;
    {
        TFileLock lock(file, 4000);
        busy = lock.Busy();
    }
    timer.SetEnabled(false);
    ::kill(holder, SIGKILL);
    zvtest::WaitChild(holder);
    EXPECT_TRUE(busy);
    EXPECT_GE(ticks, 2) << "the wait gave the loop no turns after the words came";
    EXPECT_EQ(boxesInWait, 0) << "the box opened inside the wait";
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_NE(dialogs.Calls[0].Text.find("inTheWait"), AnsiString::npos);

    // A conversion's wait, and one inside it: the box waits for the last.
    {
        filewait::TUnderWay conversion;
        SaveNoticesSay(PlantedLine("inTheConversion", 1));
        Application->ProcessMessages();
        {
            filewait::TUnderWay inner;
            Application->ProcessMessages();
        }
        Application->ProcessMessages();
        EXPECT_EQ(dialogs.Calls.size(), 1u) << "the box opened inside the conversion";
    }
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Calls.size(), 2u);
    EXPECT_NE(dialogs.Calls[1].Text.find("inTheConversion"), AnsiString::npos);
    Application->ProcessMessages();
    EXPECT_EQ(dialogs.Calls.size(), 2u);
}

}  // namespace
