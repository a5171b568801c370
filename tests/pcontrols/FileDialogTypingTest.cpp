// The toolkit's file dialog as a hand meets it: names typed key by key into its name field,
// Enter, and a mouse click on 열기, as the imports open it (one file or several, a pattern in
// the name field and a default extension).
#include <sys/stat.h>

#include <sstream>

#include "platform/controls/Dialogs.h"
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

}  // namespace
