// Message dialogs, file dialogs and the clipboard through their replaceable services, and
// the web view on local pages.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"

using Services = ControlsTest;

// The pairs are compared as ordered lists, so a button in the wrong place fails as surely as a
// wrong caption or id. Icon bits must not change the result: MB_YESNO with MB_ICONQUESTION still
// gives just the two buttons 예 and 아니오.
TEST_F(Services, MessageBoxButtonsAreKoreanAndAnswerTheirIds) {
    struct Case {
        unsigned flags;
        std::vector<std::pair<AnsiString, int>> want;
    };
    const Case cases[] = {
        {MB_OK, {{"확인", IDOK}}},
        {MB_OKCANCEL, {{"확인", IDOK}, {"취소", IDCANCEL}}},
        {MB_YESNO | MB_ICONQUESTION, {{"예(&Y)", IDYES}, {"아니오(&N)", IDNO}}},
        {MB_YESNOCANCEL, {{"예(&Y)", IDYES}, {"아니오(&N)", IDNO}, {"취소", IDCANCEL}}},
        {MB_RETRYCANCEL, {{"다시 시도(&R)", IDRETRY}, {"취소", IDCANCEL}}},
        {MB_ABORTRETRYIGNORE, {{"중단(&A)", IDABORT}, {"다시 시도(&R)", IDRETRY}, {"무시(&I)", IDIGNORE}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<AnsiString, int>> got;
        for (const TMessageBoxButton& b : MessageBoxButtons(c.flags)) got.push_back({b.Text, b.Id});
        EXPECT_EQ(got, c.want) << c.flags;
    }
}

// Application->MessageBox does not return until its box is answered, so nothing after the call can
// press a button. The press comes from a timer set up beforehand, whose tick runs while the box is
// open. The box's return value is then compared with the id that belongs to the pressed caption.
TEST_F(Services, TheQtMessageBoxAnswersWithTheIdOfTheKoreanButton) {
    TQtDialogService qt;
    IDialogService* previous = SetDialogService(&qt);
    struct Case {
        unsigned flags;
        const char* press;
        int want;
    };
    const Case cases[] = {{MB_YESNO | MB_ICONQUESTION, "아니오(&N)", IDNO},
                          {MB_YESNOCANCEL, "예(&Y)", IDYES},
                          {MB_OKCANCEL | MB_ICONWARNING, "취소", IDCANCEL},
                          {MB_OK, "확인", IDOK}};
    for (const Case& c : cases) {
        bool answered = false;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.OnTimer = [&](TObject*) {
            // The timer switches itself off first, so the press happens once; a later tick would
            // overwrite the result that the first one stored.
            timer.SetEnabled(false);
            answered = qtdrv::AnswerOpenMessageBox(c.press);
        };
        EXPECT_EQ(Application->MessageBox("성적을 저장할까요?", "확인", c.flags), c.want) << c.press;
        EXPECT_TRUE(answered) << c.press;
    }
    // The Qt service is a local of this test, so the earlier service has to be back in place
    // before the function returns and the local is gone.
    SetDialogService(previous);
}

// As in the system's message boxes, a button's letter alone presses it (upper or lower case,
// whichever button has the focus); a letter no button has leaves the box open.
TEST_F(Services, TheQtMessageBoxTakesAButtonsLetterAlone) {
    TQtDialogService qt;
    IDialogService* previous = SetDialogService(&qt);
    struct Case {
        unsigned flags;
        int qtKey;
        const char* text;
        unsigned mods;
        int want;
    };
    // The key code and the typed text are given separately: 'N' with "n" is the plain letter, 'N'
    // with "N" and Shift the upper-case one. Both must answer IDNO.
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, 'N', "n", qtdrv::NoMod, IDNO},
        {MB_YESNOCANCEL, 'Y', "y", qtdrv::NoMod, IDYES},
        {MB_YESNOCANCEL, 'N', "N", qtdrv::Shift, IDNO},
        {MB_ABORTRETRYIGNORE, 'I', "i", qtdrv::NoMod, IDIGNORE},
        {MB_RETRYCANCEL, 'R', "r", qtdrv::NoMod, IDRETRY},
        // No button has X: the box stays until Escape answers Cancel.
        {MB_OKCANCEL, 'X', "x", qtdrv::NoMod, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool typed = false, stillOpen = false;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            typed = qtdrv::TypeIntoOpenMessageBox(c.qtKey, c.text, c.mods);
            // The letter has to take full effect before Escape is tried; otherwise a box that is
            // about to close could still count as open.
            qtdrv::ProcessEvents();
            // Escape closes a box the letter left open (by its Cancel).
            stillOpen = qtdrv::TypeIntoOpenMessageBox(qtdrv::Key_Escape, "");
        };
        EXPECT_EQ(Application->MessageBox("성적을 저장할까요?", "확인", c.flags), c.want);
        EXPECT_TRUE(typed);
        // Typing n in a yes/no box answers IDNO, so Escape finds no box and stillOpen is false.
        // Typing x in an OK/Cancel box changes nothing, so Escape reaches it, stillOpen is true
        // and the answer is IDCANCEL. The comparison works because IDCANCEL is wanted in no row
        // but the one with the unknown letter; a new row that cancels by its own letter would need
        // a field of its own.
        EXPECT_EQ(stillOpen, c.want == IDCANCEL) << "a letter of no button leaves the box open";
    }
    SetDialogService(previous);
}

// Every button asked for shows, in the order of the button set, with its Korean caption and
// plain letter; Escape and the close box answer Cancel (or OK alone) and do nothing in a box
// without one, as the system's boxes (before: four buttons showed as 예 and 아니오, Abort
// came last and Escape or the close box answered Abort).
TEST_F(Services, MessageDialogsShowEveryButtonInOrderAndEscapeOnlyCancels) {
    TQtDialogService qt;
    IDialogService* previous = SetDialogService(&qt);
    using Texts = std::vector<AnsiString>;
    // Each row runs up to three steps inside one open box: the first way out (Escape or the close
    // box), then the other one, then a button. A row whose escapeAnswer is not 0 ends at the first
    // step, so its press is empty and never used.
    const struct {
        const char* name;
        TMsgDlgButtons buttons;  // through MessageDlg, or else
        unsigned flags;          // through the message box
        Texts shown;
        bool closeFirst;   // the close box before Escape
        int escapeAnswer;  // what Escape or the close box answers; 0: the box stays
        const char* press;  // pressed when the box stays
        int want;
    } cases[] = {
        {"to all", {mbYes, mbNo, mbYesToAll, mbNoToAll}, 0,
         {"예(&Y)", "아니오(&N)", "모두 아니오(&O)", "모두 예(&A)"}, false, 0, "모두 예(&A)", mrYesToAll},
        {"abort, retry, ignore", mbAbortRetryIgnore, 0, {"중단(&A)", "다시 시도(&R)", "무시(&I)"}, true, 0,
         "무시(&I)", mrIgnore},
        {"yes, no", {mbYes, mbNo}, 0, {"예(&Y)", "아니오(&N)"}, false, 0, "아니오(&N)", mrNo},
        {"yes, no, cancel", mbYesNoCancel, 0, {"예(&Y)", "아니오(&N)", "취소"}, false, mrCancel, "", mrCancel},
        {"ok, cancel, help", {mbHelp, mbCancel, mbOK}, 0, {"확인", "취소", "도움말(&H)"}, true, mrCancel, "",
         mrCancel},
        {"all, ok", {mbAll, mbOK}, 0, {"확인", "모두(&L)"}, false, mrOk, "", mrOk},
        {"help leaves the box", {mbHelp, mbIgnore}, 0, {"무시(&I)", "도움말(&H)"}, false, 0, "도움말(&H)", mrIgnore},
        {"box: abort, retry, ignore", {}, MB_ABORTRETRYIGNORE, {"중단(&A)", "다시 시도(&R)", "무시(&I)"}, true, 0,
         "다시 시도(&R)", IDRETRY},
        {"box: yes, no", {}, MB_YESNO | MB_ICONQUESTION, {"예(&Y)", "아니오(&N)"}, false, 0, "예(&Y)", IDYES},
        {"box: ok", {}, MB_OK, {"확인"}, true, IDOK, "", IDOK},
        {"box: retry, cancel", {}, MB_RETRYCANCEL, {"다시 시도(&R)", "취소"}, false, IDCANCEL, "", IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texts shown;
        bool afterFirst = false, afterSecond = false, stayedAfterPress = false;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        // All the steps run within one tick, while the call that opened the box is still waiting.
        // An empty button list is how the steps recognise that the box has gone.
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            shown = qtdrv::OpenMessageBoxButtons();
            auto escape = [] {
                qtdrv::TypeIntoOpenMessageBox(qtdrv::Key_Escape, "");
                qtdrv::ProcessEvents();
            };
            auto closeBox = [] {
                qtdrv::CloseOpenMessageBox();
                qtdrv::ProcessEvents();
            };
            c.closeFirst ? closeBox() : escape();
            afterFirst = !qtdrv::OpenMessageBoxButtons().empty();
            // Once the box has closed, the remaining steps have nothing to act on. Returning here
            // leaves afterSecond and stayedAfterPress false, which the expectations below rely on.
            if (!afterFirst) return;
            c.closeFirst ? escape() : closeBox();
            afterSecond = !qtdrv::OpenMessageBoxButtons().empty();
            if (!afterSecond) return;
            qtdrv::AnswerOpenMessageBox(c.press);
            qtdrv::ProcessEvents();
            // A button that answers nothing leaves the box; its first button then ends it.
            stayedAfterPress = !qtdrv::OpenMessageBoxButtons().empty();
            // Without this press the box would stay open and the call below would not return. In
            // the help row, 도움말 leaves the box, then the first button shown, 무시, ends it, which is
            // why that row wants mrIgnore.
            if (stayedAfterPress) qtdrv::AnswerOpenMessageBox(c.shown.front());
        };
        // MB_OK is 0, so the flags alone cannot tell which function a row is for. The "box: ok"
        // row has flags 0 but an empty button set, and that sends it to MessageBox; the "yes, no"
        // row has flags 0 and buttons, so it goes to MessageDlg.
        const int got = c.flags || c.buttons.Empty() ? Application->MessageBox("계속할까요?", "확인", c.flags)
                                                     : MessageDlg("계속할까요?", mtConfirmation, c.buttons, 0);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(afterFirst, c.escapeAnswer == 0) << "the first of Escape and the close box";
        // The second way out is tried only when the first left the box open, so it is checked only
        // for the rows where the box must stay.
        if (c.escapeAnswer == 0) EXPECT_TRUE(afterSecond) << "the second of Escape and the close box";
        EXPECT_EQ(stayedAfterPress, std::string(c.press) == "도움말(&H)");
        EXPECT_EQ(got, c.want);
    }
    SetDialogService(previous);
}

// Here the fixture's scripted service stands in for a real box: it hands back the queued answer
// and records the call. That shows both directions of the mapping, from type and buttons to flags
// and caption, and from the ID answer to the mr result. For example, mtConfirmation with yes and
// no becomes MB_YESNO with MB_ICONQUESTION, and IDNO comes back as mrNo.
TEST_F(Services, MessageDlgMapsButtonsAndAnswers) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int answer;
        unsigned wantFlags;
        const char* wantCaption;
        int wantResult;
    };
    const Case cases[] = {
        {mtConfirmation, {mbYes, mbNo}, IDNO, MB_YESNO | MB_ICONQUESTION, "Confirm", mrNo},
        {mtWarning, mbYesNoCancel, IDCANCEL, MB_YESNOCANCEL | MB_ICONWARNING, "Warning", mrCancel},
        {mtError, {mbOK}, IDOK, MB_OK | MB_ICONERROR, "Error", mrOk},
        {mtInformation, mbOKCancel, IDOK, MB_OKCANCEL | MB_ICONINFORMATION, "Information", mrOk},
    };
    for (const Case& c : cases) {
        // The log is emptied for each row so that entry 0 is this row's own call.
        dialogs_.Calls.clear();
        dialogs_.QueueAnswer(c.answer);
        EXPECT_EQ(MessageDlg("계속할까요?", c.type, c.buttons, 0), c.wantResult);
        // This has to stop the test on a mismatch, because the lines below read entry 0.
        ASSERT_EQ(dialogs_.Calls.size(), 1u);
        EXPECT_EQ(dialogs_.Calls[0].Flags, c.wantFlags);
        EXPECT_EQ(dialogs_.Calls[0].Caption, c.wantCaption);
        EXPECT_EQ(dialogs_.Calls[0].Text, "계속할까요?");
    }
    // ShowMessage has no dialog type to take a caption from; it uses the application's title, with
    // a plain OK box and no icon.
    Application->SetTitle("학적");
    dialogs_.Calls.clear();
    ShowMessage("저장했습니다.");
    ASSERT_EQ(dialogs_.Calls.size(), 1u);
    EXPECT_EQ(dialogs_.Calls[0].Caption, "학적");
    EXPECT_EQ(dialogs_.Calls[0].Flags, unsigned(MB_OK));
}

namespace {
// A file dialog service that answers from a script. It installs itself when constructed and puts
// the earlier service back when destroyed, so its scope is the time it is in force, and nested
// instances must end in reverse order. With an empty answer it acts as a cancelled dialog: it
// returns false and leaves the request as it was.
class TScriptedFiles : public IFileDialogService {
public:
    TScriptedFiles() : previous_(SetFileDialogService(this)) {}
    ~TScriptedFiles() override { SetFileDialogService(previous_); }
    bool Execute(TFileDialogRequest& r) override {
        // The request is stored before the answer is written into it, so the log keeps what the
        // dialog sent: the first entry still holds 성적.xls.
        asked.push_back(r);
        if (answer.empty()) return false;
        r.FileName = answer;
        r.Files = {answer};
        // A fixed index, so that the test can see the service's choice arrive in the dialog's
        // FilterIndex.
        r.FilterIndex = 2;
        return true;
    }
    std::vector<TFileDialogRequest> asked;
    AnsiString answer;

private:
    IFileDialogService* previous_;
};
}  // namespace

TEST_F(Services, FileDialogsAskTheServiceAndKeepItsAnswer) {
    TScriptedFiles files;
    TSaveDialog save(nullptr);
    save.Filter = "엑셀 파일 (*.xls)|*.xls|모든 파일|*.*";
    save.DefaultExt = "xls";
    save.FileName = "성적.xls";
    save.Options << ofOverwritePrompt;
    EXPECT_FALSE(save.Execute());  // cancelled: nothing changes
    EXPECT_EQ(save.FileName, "성적.xls");
    files.answer = "C:\\자료\\성적표.xls";
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "C:\\자료\\성적표.xls");
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_EQ(save.Files()->Count(), 1);
    // The cancelled call is logged as well, so two calls to Execute give two entries and the first
    // shows what the dialog asked before any answer.
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_TRUE(files.asked[0].Save);
    EXPECT_TRUE(files.asked[0].Options.Contains(ofOverwritePrompt));
    EXPECT_EQ(files.asked[0].FileName, "성적.xls");

    // The filter text is split at each bar into pairs of a label and a pattern: four pieces give
    // two entries. The pattern inside the first label's parentheses is only part of the label.
    auto parsed = ParseDialogFilter(save.Filter);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].first, "엑셀 파일 (*.xls)");
    EXPECT_EQ(parsed[0].second, "*.xls");
    EXPECT_EQ(parsed[1].second, "*.*");
}

TEST_F(Services, ClipboardGathersFormatsBetweenOpenAndClose) {
    TMemoryClipboardService memory;
    IClipboardService* previous = SetClipboardService(&memory);
    TClipboardFormat cells = RegisterClipboardFormat("ZIzeDavudaVeda Cells");
    // Format names are compared without regard to case, so the lower-case spelling returns the id
    // already given.
    EXPECT_EQ(RegisterClipboardFormat("zizedavudaveda cells"), cells);
    // Registered formats take ids from 0xC000 up, as in Windows, which keeps them apart from
    // predefined ones such as CF_TEXT.
    EXPECT_GE(cells, 0xC000u);
    EXPECT_NE(RegisterClipboardFormat("Rich Text Format"), cells);

    TClipboard* cb = Clipboard();
    // Between Open and Close the formats are gathered and then published together. That is how
    // text and cells can share the clipboard; a set outside such a pair replaces everything.
    cb->Open();
    cb->SetAsText("가\t나\r\n");
    cb->SetAsHandle(cells, {1, 2, 3});
    EXPECT_FALSE(cb->HasFormat(cells));  // not before Close
    cb->Close();
    EXPECT_TRUE(cb->HasFormat(cells));
    EXPECT_TRUE(cb->HasFormat(CF_TEXT));
    EXPECT_EQ(cb->AsText(), "가\t나\r\n");
    EXPECT_EQ(cb->GetAsHandle(cells), (std::vector<Byte>{1, 2, 3}));

    cb->SetAsText("다");  // alone: the clipboard holds only the new text
    EXPECT_FALSE(cb->HasFormat(cells));
    EXPECT_EQ(cb->AsText(), "다");
    SetClipboardService(previous);

    // The Qt clipboard keeps CP949 text and custom bytes as well.
    cb->Open();
    cb->SetAsText("한글");
    cb->SetAsHandle(cells, {9, 8});
    cb->Close();
    EXPECT_EQ(cb->AsText(), "한글");
    EXPECT_EQ(cb->GetAsHandle(cells), (std::vector<Byte>{9, 8}));
}

TEST_F(Services, WebBrowserShowsLocalPagesInTheirCodePage) {
    zvtest::TTempProgramFolder folder;
    folder.Write("web/index.html",
                 std::string("<html><head><meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=euc-kr\"></head><body><p>") +
                     "학교 소식" + "</p></body></html>");
    // This page declares no character set and its bytes are UTF-8, unlike the first page, which
    // declares euc-kr. Both must show their Korean text correctly.
    folder.Write("web/utf8.html", "<html><body>" + cp949::ToUtf8("교무") + "</body></html>");
    auto* web = Child<TWebBrowser>(Form(), 0, 0, 300, 200);
    int completed = 0, failed = 0, status = 0;
    web->OnDocumentComplete = [&](TObject*, const AnsiString&) { ++completed; };
    web->OnNavigateError = [&](TObject*, const AnsiString&, int code) {
        ++failed;
        status = code;
    };

    web->Navigate(".\\WEB\\Index.html");  // the program's path style, any case
    // The count is checked straight after Navigate, with no events processed in between: a local
    // page is complete when the call returns.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(web->LocationURL().rfind("file://", 0), 0u);
    EXPECT_NE(web->LocationURL().find("index.html"), AnsiString::npos);
    // DocumentText is compared in UTF-8, whatever code page the file was written in, while the
    // widget's text further down is compared with the unconverted literal.
    EXPECT_NE(web->DocumentText().find(cp949::ToUtf8("학교 소식")), AnsiString::npos);
    // The page was loaded before the control had a window, so the window made here has to pick up
    // the document already held.
    web->HandleNeeded();
    EXPECT_NE(qtdrv::WidgetText(web).find("학교 소식"), AnsiString::npos);

    // Cutting the address at its last slash and adding a new name gives a sibling page, which
    // tests a full file address rather than a program path.
    web->Navigate(web->LocationURL().substr(0, web->LocationURL().rfind('/')) + "/utf8.html");
    EXPECT_EQ(completed, 2);
    EXPECT_NE(qtdrv::WidgetText(web).find("교무"), AnsiString::npos);

    web->Navigate(".\\web\\missing.html");
    EXPECT_EQ(failed, 1);
    // A missing local file is reported with the web's code for a page not found, and at once, as
    // for a successful load.
    EXPECT_EQ(status, 404);

    // A web address that cannot be reached reports an error once the request ends.
    web->Navigate("http://127.0.0.1:1/");
    // Unlike a local page, a web request is still running when Navigate returns, and the location
    // already shows the new address.
    EXPECT_TRUE(web->Busy());
    EXPECT_EQ(web->LocationURL(), "http://127.0.0.1:1/");
    // The missing page has already set failed to 1, so the loop waits for the second error. The
    // cap on handled messages keeps it from turning forever if that error does not come.
    for (int i = 0; i < 10000 && failed < 2; ++i) Application->HandleMessage();
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(web->Busy());
    EXPECT_NE(qtdrv::WidgetText(web).find("교무"), AnsiString::npos);  // the last page stays
}

// Nothing but the program activates its windows (no window manager): the box takes the
// keyboard when it opens, and the control that had it gets it back when the box closes.
TEST_F(Services, TheQtMessageBoxTakesTheKeyboardAndGivesItBack) {
    TQtDialogService qt;
    IDialogService* previous = SetDialogService(&qt);
    TForm* f = Form(300, 200, true);
    Child<TEdit>(f, 10, 10, 100, 20);
    auto* second = Child<TEdit>(f, 10, 40, 100, 20);
    // The second edit gets the focus, not the first, so that a form merely focusing its first
    // control after the box closes would not pass.
    second->SetFocus();
    qtdrv::ProcessEvents();
    ASSERT_TRUE(second->Focused());
    // The second round starts from the focus that the first one gave back, so it shows that the
    // exchange can be repeated.
    for (int round = 0; round < 2; ++round) {
        bool boxActive = false, answered = false;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            // The window system reports the activation in its own time.
            boxActive = zvtest::WaitFor([] {
                qtdrv::ProcessEvents();
                return qtdrv::MessageBoxIsActive();
            });
            // The box is answered even when the wait above gave up, so MessageBox returns and the
            // failure shows in the expectations instead of as a hang.
            answered = qtdrv::AnswerOpenMessageBox("확인");
        };
        Application->MessageBox("점수를 확인하세요.", "알림", MB_OK);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(boxActive) << round;
        // The focus may come back only after further events, so it is polled rather than read
        // once.
        EXPECT_TRUE(zvtest::WaitFor([&] {
            qtdrv::ProcessEvents();
            return second->Focused();
        })) << round;
        EXPECT_EQ(Screen->ActiveForm(), f) << round;
    }
    SetDialogService(previous);
}
