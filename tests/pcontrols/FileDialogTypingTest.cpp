// The toolkit's file dialog as a hand meets it: names typed key by key into its name field,
// Enter, and a mouse click on 열기, as the imports open it (one file or several, a pattern in
// the name field and a default extension).
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/support/ControlsFixture.h"

namespace {

using FileDialogTyping = ControlsTest;

// One thing the hand does once the dialog shows what it waits for.
struct THandStep {
    std::string waitsFor;
    std::function<bool(const qtdrv::TFileDialogLook&)> shown;
    std::function<void()> act;
};

struct THandRun {
    bool taken = false;
    std::size_t stepsDone = 0;
    int boxes = 0;  // message boxes that came up over the dialog
    qtdrv::TFileDialogLook last;  // what the dialog showed when the hand gave up
};

std::string Describe(const qtdrv::TFileDialogLook& look) {
    std::ostringstream os;
    os << "folder " << look.folder << ", name field '" << look.nameField << "', accept "
       << (look.acceptEnabled ? "enabled" : "greyed") << ", listed:";
    for (const AnsiString& n : look.listed) os << " " << n;
    return os.str();
}

// Runs the real dialog for r while the hand goes through its steps; a box over the dialog is
// counted and closed; a step whose look never comes (about ten seconds), or a dialog still
// open once every step is done, ends the dialog with Escape. The boxes are watched apart, so
// that a box a step brings up (running its own loop inside the step) is closed too.
THandRun RunWithHand(TFileDialogRequest& r, const std::vector<THandStep>& steps) {
    THandRun run;
    int ticks = 0;
    bool gaveUp = false;
    TTimer hand(nullptr), boxes(nullptr);
    boxes.SetInterval(20);
    boxes.OnTimer = [&](TObject*) {
        if (qtdrv::OpenMessageBoxButtons().empty()) return;
        ++run.boxes;
        qtdrv::CloseOpenMessageBox();
    };
    hand.SetInterval(20);
    hand.OnTimer = [&](TObject*) {
        qtdrv::TFileDialogLook look;
        if (!qtdrv::OpenFileDialogLook(look)) return;
        run.last = look;
        if (!gaveUp && run.stepsDone < steps.size() && steps[run.stepsDone].shown(look)) {
            ticks = 0;
            steps[run.stepsDone++].act();
        } else if (gaveUp || ++ticks > 500 || run.stepsDone == steps.size()) {
            // Again on every tick: a pop-up open over the field takes the first.
            gaveUp = true;
            qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Escape);
        }
    };
    run.taken = FileDialogs().Execute(r);
    return run;
}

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

THandStep Type(std::string waitsFor, std::function<bool(const qtdrv::TFileDialogLook&)> shown, std::string keys,
               bool enter) {
    return {std::move(waitsFor), std::move(shown), [keys, enter] {
                qtdrv::TypeIntoOpenFileDialog(AnsiString(keys));
                if (enter) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Return);
            }};
}

// The dialog lists these names in that folder, and nothing is left open over it (the names
// offered while typing).
std::function<bool(const qtdrv::TFileDialogLook&)> Lists(std::string folder, std::vector<AnsiString> names) {
    return [folder, names](const qtdrv::TFileDialogLook& look) {
        return look.folder == NativeToAnsiPath(folder) && look.listed == names && !qtdrv::PopupOpen();
    };
}

AnsiString NameOf(const AnsiString& path) { return ExtractFileName(NativeToAnsiPath(ResolvePath(path))); }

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
            const THandRun run = RunWithHand(
                r, {Type("the folder first shown", [&](const qtdrv::TFileDialogLook& l) { return !l.listed.empty(); },
                         c.typed, true),
                    Type("the folder typed, listed", Lists(c.opens, listed), c.pick, true)});
            EXPECT_EQ(run.boxes, 0) << "a box came up over the dialog";
            EXPECT_EQ(run.stepsDone, 2u) << Describe(run.last);
            EXPECT_TRUE(run.taken) << Describe(run.last);
            if (run.taken) {
                EXPECT_EQ(NativeToAnsiPath(ResolvePath(r.FileName)), NativeToAnsiPath(c.opens + "/" + c.pick));
                EXPECT_EQ(r.Files.size(), 1u);
            }
        }
}

// A pattern typed key by key into the name field leaves 열기 to be pressed, and a click on it
// lists the folder's files that match, the dialog staying open; a name then typed is taken.
TEST_F(FileDialogTyping, APatternTypedKeyByKeyAndOpenClickedFilters) {
    zvtest::TTempProgramFolder working;
    zvtest::TTempDir dir;
    for (const char* f : {"list.xls", "notes.csv", "Other.CSV", "read.txt"})
        ASSERT_TRUE(zvtest::WriteFileBytes(dir.File(f), std::string("x")));
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        bool offered = false;
        TFileDialogRequest r = ImportRequest(dir.Path(), several);
        const THandRun run = RunWithHand(
            r, {{"the workbook listed", Lists(dir.Path(), {"list.xls"}),
                 [] {
                     // "*.xls" rubbed out and the pattern typed in its place.
                     for (int i = 0; i < 5; ++i) qtdrv::KeyIntoOpenFileDialog(qtdrv::Key_Backspace);
                     qtdrv::TypeIntoOpenFileDialog("*.csv");
                 }},
                {"the pattern typed", [&](const qtdrv::TFileDialogLook& l) {
                     offered = l.acceptEnabled;
                     return l.nameField == "*.csv";
                 },
                 [] { qtdrv::ClickOpenFileDialogAccept(); }},
                Type("the folder's CSV files listed", Lists(dir.Path(), {"Other.CSV", "notes.csv"}), "notes.csv",
                     true)});
        EXPECT_TRUE(offered) << "열기 greyed with the typed pattern";
        EXPECT_EQ(run.boxes, 0) << "a box came up over the dialog";
        EXPECT_EQ(run.stepsDone, 3u) << Describe(run.last);
        EXPECT_TRUE(run.taken) << Describe(run.last);
        if (run.taken) EXPECT_EQ(NameOf(r.FileName), "notes.csv");
    }
}

}  // namespace
