// The toolkit's file dialog as a hand meets it: names typed key by key into its name field,
// Enter, and a mouse click on 열기, as the imports open it (one file or several, a pattern in
// the name field and a default extension).
#include <sys/stat.h>

#include <sstream>

#include "platform/controls/Dialogs.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/FileDialogHand.h"

namespace {

using FileDialogTyping = ControlsTest;
using zvtest::Describe;
using zvtest::ListsIn;
using zvtest::TypeWhen;

// The request as the imports make it: "*.xls" in the name field, the extension xls added to a
// bare name, one file or several.
TFileDialogRequest ImportRequest(const std::string& folder, bool several) {
    TFileDialogRequest r;
    r.Filter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
    r.InitialDir = AnsiString(folder);
    r.FileName = "*.xls";
    r.DefaultExt = "xls";
    r.Options = several ? TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofAllowMultiSelect, ofEnableSizing}
                        : TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
    return r;
}

AnsiString Chosen(const AnsiString& path) { return NativeToAnsiPath(ResolvePath(path)); }

// A folder's name typed into the name field and Enter enter that folder, whatever the working
// folder holds (the dialog shows another): named relative to the folder shown, as a path
// below it, by its whole path, or as "..". A file typed there is then taken from it.
TEST_F(FileDialogTyping, AFolderTypedAndEnterOpensIt) {
    zvtest::TTempProgramFolder working;  // the process's working folder: no "sub" in it
    zvtest::TTempDir dir;
    zvtest::TTempDir elsewhere;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("sub/deeper").c_str(), 0755), 0);
    for (const char* f : {"top.xls", "sub/inner.xls", "sub/deeper/deep.xls"})
        ASSERT_TRUE(zvtest::WriteFileBytes(dir.File(f), std::string("x")));
    ASSERT_TRUE(zvtest::WriteFileBytes(elsewhere.File("far.xls"), std::string("x")));
    const std::string sub = dir.File("sub");
    const struct Case {
        const char* name;
        std::string startIn, typed, opens, lists, pick;
    } cases[] = {
        {"a folder of the one shown", dir.Path(), "sub", sub, "deeper inner.xls", "inner.xls"},
        {"a path below the one shown", dir.Path(), "sub/deeper", sub + "/deeper", "deep.xls", "deep.xls"},
        {"a path as the program writes it, in other capitals", dir.Path(), "SUB\\Deeper", sub + "/deeper", "deep.xls",
         "deep.xls"},
        {"a whole path", dir.Path(), elsewhere.Path(), elsewhere.Path(), "far.xls", "far.xls"},
        {"the folder above", sub, "..", dir.Path(), "sub top.xls", "top.xls"},
    };
    for (bool several : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(several ? "several files, " : "one file, ") + c.name);
            std::vector<AnsiString> listed;
            std::istringstream names(c.lists);
            for (std::string n; names >> n;) listed.push_back(AnsiString(n));
            TFileDialogRequest r = ImportRequest(c.startIn, several);
            bool taken = false;
            const zvtest::THandRun run = zvtest::WithHandInFileDialog(
                {TypeWhen("the folder first shown", [](const qtdrv::TFileDialogLook& l) { return !l.listed.empty(); },
                          c.typed, true),
                 TypeWhen("the folder typed, listed", ListsIn(c.opens, listed), c.pick, true)},
                [&] { taken = FileDialogs().Execute(r); });
            EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
            EXPECT_EQ(run.StepsDone, 2u) << Describe(run.Last);
            EXPECT_TRUE(taken) << Describe(run.Last);
            if (taken) {
                EXPECT_EQ(Chosen(r.FileName), NativeToAnsiPath(c.opens + "/" + c.pick));
                EXPECT_EQ(r.Files.size(), 1u);
            }
        }
}

// A name typed that names nothing is said in a box and the dialog stays: a folder that is
// not there is named as the folder typed (before: "a file '.xls' is missing" for "nosuch/"),
// a file that is not there as the file.
TEST_F(FileDialogTyping, AMissingFolderTypedIsNamedAsAFolder) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("top.xls"), std::string("x")));
    const struct {
        std::string typed;
        AnsiString says;
    } cases[] = {
        {"nosuch/", FolderNotFoundText("nosuch")},
        {"nosuch\\inner\\list.xls", FolderNotFoundText("nosuch\\inner")},
        {"absent.xls", FileNotFoundText("absent.xls")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs_.Calls.clear();
        TFileDialogRequest r = ImportRequest(dir.Path(), false);
        bool taken = true;
        const zvtest::THandRun run = zvtest::WithHandInFileDialog(
            {TypeWhen("the folder listed", ListsIn(dir.Path(), {"top.xls"}), c.typed, true)},
            [&] { taken = FileDialogs().Execute(r); });
        EXPECT_EQ(run.StepsDone, 1u) << Describe(run.Last);
        EXPECT_FALSE(taken);
        ASSERT_EQ(dialogs_.Calls.size(), 1u);
        EXPECT_EQ(dialogs_.Calls[0].Text, c.says);
    }
}

// A pattern typed key by key into the name field leaves 열기 to be pressed, and a click on it
// lists the folder's files that match, the dialog staying open; a name then typed over the
// pattern is taken.
TEST_F(FileDialogTyping, APatternTypedKeyByKeyAndOpenClickedFilters) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    for (const char* f : {"list.xls", "notes.csv", "Other.CSV", "read.txt"})
        ASSERT_TRUE(zvtest::WriteFileBytes(dir.File(f), std::string("x")));
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        bool offered = false, taken = false;
        TFileDialogRequest r = ImportRequest(dir.Path(), several);
        const zvtest::THandRun run = zvtest::WithHandInFileDialog(
            {{"the workbook listed", ListsIn(dir.Path(), {"list.xls"}),
              [] {
                  // "*.xls" rubbed out and the pattern typed in its place.
                  for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                  qtdrv::TypeIntoOpenFileDialog("*.csv");
              }},
             zvtest::ClickOpenWhen("the pattern typed",
                                   [&](const qtdrv::TFileDialogLook& l) {
                                       offered = l.acceptEnabled;
                                       return l.nameField == "*.csv";
                                   }),
             TypeWhen("the folder's CSV files listed", ListsIn(dir.Path(), {"Other.CSV", "notes.csv"}), "notes.csv",
                      true)},
            [&] { taken = FileDialogs().Execute(r); });
        EXPECT_TRUE(offered) << "Open greyed with the typed pattern";
        EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
        EXPECT_EQ(run.StepsDone, 3u) << Describe(run.Last);
        EXPECT_TRUE(taken) << Describe(run.Last);
        if (taken) EXPECT_EQ(Chosen(r.FileName), NativeToAnsiPath(dir.File("notes.csv")));
    }
}

// A Hangul input method of the two-set layout, as it meets the keys g k s r m f (enough for
// 한글 and its jamo): each key sends the widget that has the focus what is committed and then,
// in an event of its own, what composes, as the desktop's input method does. Like it, it
// commits what it composes when the window that has the keyboard changes (a list popping up
// over the field, or closing).
class THangulInput {
public:
    void Key(char key) {
        static const struct {
            char Key;
            int Initial, Vowel, Final;
            char16_t Jamo;
        } keys[] = {{'g', 18, -1, 27, u'ㅎ'}, {'k', -1, 0, 0, u'ㅏ'}, {'s', 2, -1, 4, u'ㄴ'},
                    {'r', 0, -1, 1, u'ㄱ'},   {'m', -1, 18, 0, u'ㅡ'}, {'f', 5, -1, 8, u'ㄹ'}};
        for (const auto& k : keys)
            if (k.Key == key) {
                WideString commit;
                if (k.Vowel >= 0) {
                    if (initial_ < 0 || vowel_ >= 0) commit = Flushed();
                    vowel_ = k.Vowel;
                    jamo_ = k.Jamo;
                } else if (initial_ >= 0 && vowel_ >= 0 && final_ == 0) {
                    final_ = k.Final;
                } else {
                    commit = Flushed();
                    initial_ = k.Initial;
                    jamo_ = k.Jamo;
                }
                Send(commit);
            }
    }
    // What the field shows composing.
    WideString Preedit() const {
        if (initial_ >= 0 && vowel_ >= 0) return WideString(1, char16_t(0xAC00 + (initial_ * 21 + vowel_) * 28 + final_));
        return initial_ >= 0 || vowel_ >= 0 ? WideString(1, jamo_) : WideString();
    }
    int Flushes() const { return flushes_; }

private:
    WideString Flushed() {
        const WideString text = Preedit();
        initial_ = vowel_ = -1;
        final_ = 0;
        return text;
    }
    void Send(const WideString& commit) {
        if (!commit.empty()) {
            qtdrv::SendInputMethodToFocus(u"", commit);
            qtdrv::ProcessEvents();
            Watch();
        }
        if (!Preedit().empty()) {
            qtdrv::SendInputMethodToFocus(Preedit(), u"");
            qtdrv::ProcessEvents();
            Watch();
        }
    }
    // The keyboard's window changed while composing: the composition is committed.
    void Watch() {
        for (bool popup = qtdrv::PopupOpen(); popup != popup_; popup = qtdrv::PopupOpen()) {
            popup_ = popup;
            if (Preedit().empty()) continue;
            ++flushes_;
            Send(Flushed());
        }
    }
    int initial_ = -1, vowel_ = -1, final_ = 0;
    char16_t jamo_ = 0;
    bool popup_ = false;
    int flushes_ = 0;
};

// Korean composed through an input method in the name field, beside a folder (and files)
// whose names begin with the syllable typed: names are offered for keys typed, not for the
// syllables the input method commits, so that nothing takes the keyboard's window from the
// next syllable. The field holds the word, and Enter takes the file it names.
TEST_F(FileDialogTyping, KoreanComposedBesideNamesThatBeginWithItStaysWhole) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    // Names on disk are UTF-8.
    auto onDisk = [&](const char* name) { return dir.File(cp949::ToUtf8(name)); };
    ASSERT_EQ(::mkdir(onDisk("한글 폴더").c_str(), 0755), 0);
    for (const char* f : {"한글.xls", "한국.xls", "list.xls"}) ASSERT_TRUE(zvtest::WriteFileBytes(onDisk(f), std::string("x")));
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        TFileDialogRequest r = ImportRequest(dir.Path(), several);
        bool taken = false;
        AnsiString composed;
        bool latinOffered = false, offeredWhileComposing = false, offeredAfter = false;
        THangulInput input;
        const zvtest::THandRun run = zvtest::WithHandInFileDialog(
            {{"the workbooks listed", ListsIn(dir.Path(), {"list.xls", "한국.xls", "한글 폴더", "한글.xls"}),
              [&] {
                  for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                  // Names typed in Latin letters are offered as before, also where the input
                  // method tells after each key that it composes nothing.
                  for (const char* key : {"l", "i"}) {
                      qtdrv::TypeIntoOpenFileDialog(key);
                      qtdrv::SendInputMethodToFocus(u"", u"");
                      qtdrv::ProcessEvents();
                  }
                  latinOffered = qtdrv::PopupOpen();
                  for (int i = 0; i < 2; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                  for (char key : std::string("gksrmf")) {
                      input.Key(key);
                      offeredWhileComposing = offeredWhileComposing || qtdrv::PopupOpen();
                  }
                  qtdrv::SendInputMethodToFocus(u"", input.Preedit());  // a space or Enter ends the syllable
                  qtdrv::ProcessEvents();
                  // A key typed after the word offers the names again.
                  qtdrv::TypeIntoOpenFileDialog(".");
                  offeredAfter = qtdrv::PopupOpen();
                  qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
              }},
             {"the word typed",
              [&](const qtdrv::TFileDialogLook& l) {
                  composed = l.nameField;
                  return true;
              },
              [] { qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Return); }}},
            [&] { taken = FileDialogs().Execute(r); });
        EXPECT_EQ(composed, "한글");
        EXPECT_EQ(input.Flushes(), 0) << "a composition was cut short";
        EXPECT_TRUE(latinOffered) << "no names offered for Latin letters";
        EXPECT_FALSE(offeredWhileComposing) << "names offered over the syllables composing";
        EXPECT_TRUE(offeredAfter) << "no names offered for a key typed after the word";
        EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
        EXPECT_EQ(run.StepsDone, 2u) << Describe(run.Last);
        EXPECT_TRUE(taken) << Describe(run.Last);
        if (taken) EXPECT_EQ(Chosen(r.FileName), NativeToAnsiPath(onDisk("한글.xls")));
    }
}

}  // namespace

namespace {

// A name typed while the names under the field are offered, then one quick click on 열기:
// the click both closes the list and opens the file, as it does where no list shows.
TEST_F(FileDialogTyping, OneClickOnOpenOverTheOfferedNamesOpens) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    for (const char* f : {"list.xls", "list.xlsx", "other.xls"})
        ASSERT_TRUE(zvtest::WriteFileBytes(dir.File(f), std::string("x")));
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        TFileDialogRequest r = ImportRequest(dir.Path(), several);
        bool taken = false, offered = false;
        const zvtest::THandRun run = zvtest::WithHandInFileDialog(
            {{"the workbooks listed", ListsIn(dir.Path(), {"list.xls", "list.xlsx", "other.xls"}),
              [&] {
                  for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                  qtdrv::TypeIntoOpenFileDialog("list.xls");
                  offered = qtdrv::PopupOpen();
                  qtdrv::QuickClickOpenFileDialogAccept();
              }}},
            [&] { taken = FileDialogs().Execute(r); });
        EXPECT_TRUE(offered) << "no names were offered under the field";
        EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
        EXPECT_TRUE(taken) << "the dialog is still open after the click: " << Describe(run.Last);
        if (taken) EXPECT_EQ(Chosen(r.FileName), NativeToAnsiPath(dir.File("list.xls")));
    }
}

}  // namespace

namespace {

// The Hangul key pressed while names are offered for a Latin path typed: the list under the
// field never takes the keyboard, so the input method goes on talking to the name field, and
// the word it composes there lands whole after the path (no syllable committed half-made).
TEST_F(FileDialogTyping, KoreanAfterALatinPathWhileNamesAreOfferedGoesToTheField) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    auto onDisk = [&](const char* name) { return dir.File(cp949::ToUtf8(name)); };
    for (const char* f : {"list.xls", "list한글.xls", "other.xls"})
        ASSERT_TRUE(zvtest::WriteFileBytes(onDisk(f), std::string("x")));
    TFileDialogRequest r = ImportRequest(dir.Path(), false);
    bool taken = false, offered = false, fieldTookAll = true;
    std::vector<AnsiString> shown;
    const zvtest::THandRun run = zvtest::WithHandInFileDialog(
        {{"the workbooks listed", ListsIn(dir.Path(), {"list.xls", "list한글.xls", "other.xls"}),
          [&] {
              for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
              qtdrv::TypeIntoOpenFileDialog("list");
              offered = qtdrv::PopupOpen();
              // What the input method sends for 한글 typed after the Hangul key: the syllable
              // composing, then committed as the next one begins.
              const std::pair<std::u16string, std::u16string> steps[] = {
                  {u"ㅎ", u""}, {u"하", u""}, {u"한", u""}, {u"ㄱ", u"한"}, {u"그", u""}, {u"글", u""}, {u"", u"글"}};
              for (const auto& [preedit, commit] : steps) {
                  qtdrv::TFileDialogLook look;
                  fieldTookAll = fieldTookAll && qtdrv::OpenFileDialogLook(look) && look.nameFieldTakesInput;
                  qtdrv::SendInputMethodToFocus(preedit, commit);
                  qtdrv::ProcessEvents();
              }
              qtdrv::TFileDialogLook look;
              if (qtdrv::OpenFileDialogLook(look)) shown.push_back(look.nameField);
              qtdrv::TypeIntoOpenFileDialog(".xls");
              qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Return);
          }}},
        [&] { taken = FileDialogs().Execute(r); });
    EXPECT_TRUE(offered) << "no names were offered for the Latin path";
    EXPECT_TRUE(fieldTookAll) << "the input method's text went elsewhere than the name field";
    EXPECT_EQ(shown, std::vector<AnsiString>{"list한글"});
    EXPECT_EQ(run.Boxes, 0) << "a box came up over the dialog";
    EXPECT_TRUE(taken) << Describe(run.Last);
    if (taken) EXPECT_EQ(Chosen(r.FileName), NativeToAnsiPath(onDisk("list한글.xls")));
}

}  // namespace
