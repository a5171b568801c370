// What an open goes on past (a file written since a killed save began) reaches the teacher in
// a box after the open, once a run, not on standard error alone.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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

}  // namespace
