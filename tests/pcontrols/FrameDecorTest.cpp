// zv: utf-8 literals
// What the window manager's frame offers on top-level forms and message boxes, the MDI
// children's title bars and sizes, and the toolkit's own dialogs in Korean.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormsQt.h"
#include "tests/pcontrols/MdiChildrenFixture.h"
#include "tests/support/ControlsFixture.h"

namespace {

using FrameDecor = ControlsTest;

QString KoreanCancel() { return QString::fromUtf16(u"\uCDE8\uC18C"); }  // 취소

// ---- Top-level forms -----------------------------------------------------------------------
struct FrameCase {
    const char* name;
    TBorderStyle style;
    TBorderIcons icons;
    bool close, minimize, maximize, sizeable;
    bool drawn;  // a title bar without buttons: the platform draws it
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class TopLevelFrame : public ControlsTest, public ::testing::WithParamInterface<FrameCase> {};

// A window without the system menu has no button at all: no window manager may add its own,
// so the platform draws that title bar (a caption one drags to move the window). A dialog
// frame never minimises or maximises, and only a sizeable border can be dragged.
TEST_P(TopLevelFrame, TheWindowManagerIsToldExactlyTheBorderIcons) {
    const FrameCase& c = GetParam();
    TForm* form = Form(300, 200);
    form->SetBorderStyle(c.style);
    form->SetBorderIcons(c.icons);
    form->Show();
    qtdrv::ProcessEvents();
    qtdrv::TWindowLook look;
    ASSERT_TRUE(qtdrv::WindowLook(form, look));
    EXPECT_TRUE(look.title);
    EXPECT_EQ(look.drawn, c.drawn);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.minimize, c.minimize);
    EXPECT_EQ(look.maximize, c.maximize);
    EXPECT_EQ(look.sizeable, c.sizeable);
    if (c.drawn) {
        // Its client keeps the size asked for inside the drawn frame.
        form->SetClientSize(250, 150);
        EXPECT_EQ(form->ClientWidth(), 250);
        EXPECT_EQ(form->ClientHeight(), 150);
        EXPECT_GT(form->Height(), 150 + 15);
    }

    // Changed on a window already on screen, the frame follows.
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    ASSERT_TRUE(qtdrv::WindowLook(form, look));
    EXPECT_TRUE(look.close && look.minimize && look.maximize && look.sizeable && !look.drawn);
    form->SetBorderStyle(c.style);
    form->SetBorderIcons(c.icons);
    ASSERT_TRUE(qtdrv::WindowLook(form, look));
    EXPECT_EQ(look.drawn, c.drawn);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.maximize, c.maximize);
}

INSTANTIATE_TEST_SUITE_P(
    Borders, TopLevelFrame,
    ::testing::Values(
        FrameCase{"SizeableWithAll", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true, true, true, true, false},
        FrameCase{"DialogWithoutIcons", bsDialog, {}, false, false, false, false, true},
        FrameCase{"SingleWithoutIcons", bsSingle, {}, false, false, false, false, true},
        FrameCase{"DialogWithCloseBox", bsDialog, {biSystemMenu}, true, false, false, false, false},
        FrameCase{"DialogIgnoresMinMax", bsDialog, {biSystemMenu, biMinimize, biMaximize}, true, false, false, false, false},
        FrameCase{"SingleWithMinimize", bsSingle, {biSystemMenu, biMinimize}, true, true, false, false, false},
        FrameCase{"NoButtonsWithoutSystemMenu", bsSizeable, {biMinimize, biMaximize}, false, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameDecor, ABorderlessFormIsLeftToTheToolkit) {
    TForm* form = Form(300, 200);
    form->SetBorderStyle(bsNone);
    form->Show();
    qtdrv::TWindowLook look;
    EXPECT_FALSE(qtdrv::WindowLook(form, look));
    EXPECT_FALSE(qtdrv::WindowHasSystemTitleBar(form));
}

// ---- Message boxes -------------------------------------------------------------------------
// The box draws the dialog frame (a title and a close box) and is wide enough for its caption
// beside the close box, however short its text.
TEST_F(FrameDecor, AMessageBoxHasTheDialogFrameAndItsWholeCaption) {
    struct Case {
        const char* caption;
        const char* text;
    } cases[] = {{"zevuvirovuv", "Yes"},
                 {"zevuvirovuv - a caption far longer than the text of the box it names", "OK"}};
    for (const Case& c : cases) {
        qtdrv::TWindowLook look;
        bool seen = false;
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            seen = qtdrv::OpenMessageBoxLook(look);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->defaultButton()->click();
        };
        TQtDialogService service;
        EXPECT_EQ(service.MessageBox(c.text, c.caption, MB_OK), IDOK);
        ASSERT_TRUE(seen) << c.caption;
        EXPECT_TRUE(look.title);
        EXPECT_TRUE(look.drawn);
        EXPECT_FALSE(look.minimize);
        EXPECT_FALSE(look.maximize);
        EXPECT_FALSE(look.sizeable);
        EXPECT_GE(look.width, look.captionWidth + 60) << c.caption;
    }
}

// ---- MDI children --------------------------------------------------------------------------
using MdiChildren = MdiChildrenTest;

// Maximised, a child fills the frame's client area with its own client: no title bar of
// its own, whatever buttons it has.
TEST_F(MdiChildren, AMaximisedChildHasNoTitleBarOfItsOwn) {
    Frame();
    for (TBorderIcons icons : {TBorderIcons{biSystemMenu, biMinimize, biMaximize}, TBorderIcons{}}) {
        SCOPED_TRACE(icons.Contains(biMaximize) ? "with icons" : "without icons");
        TForm* child = Child(bsSizeable, icons, true);
        qtdrv::TSubWindowLook look;
        ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
        EXPECT_EQ(child->WindowState(), wsMaximized);
        EXPECT_EQ(look.titleHeight, 0);
        EXPECT_EQ(look.width, look.areaWidth);
        EXPECT_EQ(child->ClientHeight(), look.areaHeight);
        // Restored, its title bar is back.
        child->SetWindowState(wsNormal);
        qtdrv::ProcessEvents();
        ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
        EXPECT_GT(look.titleHeight, 0);
        delete child;
    }
}

// A fixed child without a maximise button (a small dialog-like form) keeps its size and is
// centred, whether a maximised child was open and closed before it, or is still open below.
TEST_F(MdiChildren, AFixedChildIsNeverMaximisedByTheOneBefore) {
    for (bool keepBelow : {false, true}) {
        Frame();
        TForm* before = Child(bsDialog, {}, true);
        before->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
        if (!keepBelow) {
            before->Close();
            qtdrv::ProcessEvents();
        }
        for (TBorderStyle style : {bsSingle, bsDialog}) {
            TForm* small = Child(style, {biSystemMenu}, false, poScreenCenter);
            qtdrv::ProcessEvents();
            qtdrv::TSubWindowLook look;
            ASSERT_TRUE(qtdrv::SubWindowLook(small, look));
            EXPECT_EQ(small->WindowState(), wsNormal) << keepBelow;
            EXPECT_EQ(look.width, 300) << keepBelow;
            EXPECT_EQ(look.height, 200) << keepBelow;
            EXPECT_GT(look.titleHeight, 0);
            EXPECT_NEAR(look.left, (look.areaWidth - 300) / 2, 1) << keepBelow;
            EXPECT_NEAR(look.top, (look.areaHeight - 200) / 2, 1) << keepBelow;
            delete small;
            qtdrv::ProcessEvents();
        }
        if (keepBelow) delete before;
        qtdrv::ProcessEvents();
    }
}

// The frame's title is its caption, and "caption - [child caption]" while its active child is
// maximised: after each step, the title it shows.
TEST_F(MdiChildren, TheFramesTitleShowsItsMaximisedChildsCaption) {
    TForm* frame = Frame();
    frame->SetCaption("frame-one");
    const auto title = [frame] { return frame->Widget()->window()->windowTitle().toStdString(); };
    TForm* child = nullptr;
    TForm* other = nullptr;
    const struct {
        const char* Step;
        std::function<void()> Do;
        const char* Title;
    } steps[] = {
        {"a maximised child opens", [&] {
             child = Child(bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true);
             child->SetCaption("child");
         }, "frame-one - [child]"},
        {"the child's caption changes", [&] { child->SetCaption("child => list.xls"); },
         "frame-one - [child => list.xls]"},
        {"the frame's caption changes", [&] { frame->SetCaption("frame-two"); }, "frame-two - [child => list.xls]"},
        {"the child is restored", [&] { child->SetWindowState(wsNormal); }, "frame-two"},
        {"a restored child's caption changes", [&] { child->SetCaption("child => other.xls"); }, "frame-two"},
        {"the child is maximised again", [&] { child->SetWindowState(wsMaximized); },
         "frame-two - [child => other.xls]"},
        {"a child of normal size opens over it", [&] {
             other = Child(bsSizeable, {biSystemMenu, biMinimize, biMaximize}, false, poScreenCenter);
             other->SetCaption("other");
             other->SetWindowState(wsNormal);
         }, "frame-two"},
        {"the normal child closes", [&] {
             delete other;
             child->Show();
         }, "frame-two - [child => other.xls]"},
        {"the maximised child closes", [&] { delete child; }, "frame-two"},
        {"the frame's caption changes without a child", [&] { frame->SetCaption("frame-three"); }, "frame-three"},
    };
    for (const auto& step : steps) {
        step.Do();
        qtdrv::ProcessEvents();
        EXPECT_EQ(title(), step.Title) << step.Step;
    }
}

// ---- The toolkit's dialogs ----------------------------------------------------------------
// Sizes in whole kilobytes, rounded up, grouped by thousands.
TEST(FileSizeText, WholeKilobytesRoundedUpWithThousandsGrouped) {
    const struct {
        Int64 Bytes;
        const char* Text;
    } cases[] = {{0, "0KB"},          {1, "1KB"},          {1023, "1KB"},           {1024, "1KB"},
                 {1025, "2KB"},       {5632, "6KB"},       {1024 * 999, "999KB"},   {1024 * 999 + 1, "1,000KB"},
                 {1024 * 1234, "1,234KB"}, {1024LL * 1234567, "1,234,567KB"}, {-5, "0KB"}};
    for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.Bytes), c.Text) << c.Bytes;
}


// The toolkit's own texts are Korean from the start (its translation is installed).
TEST_F(FrameDecor, TheToolkitSpeaksKorean) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), KoreanCancel());
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_TRUE(std::any_of(lookIn.begin(), lookIn.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }))
        << lookIn.toStdString();
}

// A folder holding two workbooks (one named in capitals) and a text file.
void MakeListFiles(const QTemporaryDir& dir) {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"list.xls", "OTHER.XLS", "notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
}

// The file dialog lists each filter by its description as the program gives it, matches its
// patterns in any case, speaks Korean, and its type column shows the type names whole.
TEST_F(FrameDecor, TheFileDialogShowsTheFiltersAsGivenInKorean) {
    QTemporaryDir dir;
    MakeListFiles(dir);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QStringList filterTexts, listed, buttons;
    QString dateShown, sizeShown, folderType;
    int typeWidth = 0, typeNeeded = 0, dateWidth = 0, dateNeeded = 0, listWidth = 0, listRoom = 0;
    TMotifHints frame;
    // The folder is read in the background and the columns are fitted after a later layout
    // pass: look once its files are listed and the type column has caught up (or after 10 s).
    int tries = 0;
    QTimer poll;
    poll.setInterval(100);
    const auto settled = [](QTreeView* tree) {
        QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        if (model->rowCount(root) < 3) return false;
        int needed = 0;
        for (int r = 0; r < model->rowCount(root); ++r)
            needed = std::max(needed, tree->fontMetrics().horizontalAdvance(model->index(r, 2, root).data().toString()));
        return tree->header()->sectionSize(2) >= needed;
    };
    // The widest text of a column of the listed files, and the column's width.
    const auto column = [](QTreeView* view, int c, int& width, int& needed) {
        QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        width = view->header()->sectionSize(c);
        for (int r = 0; r < model->rowCount(root); ++r)
            needed = std::max(needed, view->fontMetrics().horizontalAdvance(model->index(r, c, root).data().toString()));
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        auto* tree = dlg->findChild<QTreeView*>("treeView");
        if (++tries < 100 && (!tree || !settled(tree))) return;
        poll.stop();
        if (auto* combo = dlg->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < combo->count(); ++i) filterTexts << combo->itemText(i);
        if (auto* view = dlg->findChild<QTreeView*>("treeView")) {
            QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                listed << model->index(r, 0, root).data().toString();
                if (listed.back() == "list.xls") {
                    sizeShown = model->index(r, 1, root).data().toString();
                    dateShown = model->index(r, 3, root).data().toString();
                }
                if (listed.back() == "sub") folderType = model->index(r, 2, root).data().toString();
            }
            listWidth = view->header()->length();
            listRoom = view->viewport()->width();
            column(view, 2, typeWidth, typeNeeded);
            column(view, 3, dateWidth, dateNeeded);
        }
        frame = FrameMotifHints(dlg);
        for (QPushButton* b : dlg->findChildren<QPushButton*>()) buttons << b->text();
        dlg->reject();
    });
    poll.start();
    TFileDialogRequest r;
    r.Filter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
    r.FilterIndex = 1;
    r.InitialDir = AnsiString(dir.path().toStdString());
    r.FileName = "*.xls";
    r.DefaultExt = "xls";
    EXPECT_FALSE(FileDialogs().Execute(r));
    EXPECT_EQ(filterTexts, (QStringList{"Excel files (*.xls)", "Any files (*.*)"}));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"OTHER.XLS", "list.xls", "sub"}));
    EXPECT_EQ(folderType, QString::fromUtf16(u"\uD30C\uC77C \uD3F4\uB354")) << folderType.toStdString();  // 파일 폴더
    EXPECT_TRUE(buttons.contains(KoreanCancel())) << buttons.join(",").toStdString();
    EXPECT_GE(typeWidth, typeNeeded);
    // Its dates and sizes in Korean too, whatever the desktop's locale ("26. 12. 13. 오전 10:45").
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    EXPECT_EQ(dateShown.toStdString(),
              korean.toString(QFileInfo(dir.filePath("list.xls")).lastModified(), QLocale::ShortFormat).toStdString());
    EXPECT_TRUE(std::any_of(dateShown.begin(), dateShown.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }))
        << dateShown.toStdString();
    EXPECT_EQ(sizeShown.toStdString(), "1KB");
    EXPECT_GE(dateWidth, dateNeeded);
    EXPECT_LE(listWidth, listRoom) << "the columns run past the list's right edge";
    // The dialog frame, sizeable: a close box, no minimise or maximise button (the Motif
    // function bits: resize 2, minimise 8, maximise 16, close 32).
    EXPECT_NE(frame.Flags, 0u);
    EXPECT_EQ(frame.Functions & (2 | 8 | 16 | 32), 2u | 32u) << frame.Functions;
}

// The open dialog with a pattern in its name field, as the imports open it ("*.xls"), whether
// it may take one file or several: 열기 is offered, and 열기 on a pattern shows the folder's
// files that match it instead of taking the pattern for a file; a file then typed is taken.
TEST_F(FrameDecor, APatternInTheNameFieldIsOfferedAndFiltersTheList) {
    QTemporaryDir dir;
    MakeListFiles(dir);
    if (HasFatalFailure()) return;
    for (bool several : {false, true}) {
        SCOPED_TRACE(several ? "several files" : "one file");
        // Each step waits for the dialog and its listed files (read in the background).
        enum { Look, Filtered, Done } stage = Look;
        bool offered = false, offeredAfter = false, stayed = false;
        QStringList listedAfter;
        int tries = 0;
        QTimer poll;
        poll.setInterval(50);
        const auto listed = [](QFileDialog* dlg) {
            QStringList names;
            auto* tree = dlg->findChild<QTreeView*>("treeView");
            if (!tree) return names;
            const QModelIndex root = tree->rootIndex();
            for (int r = 0; r < tree->model()->rowCount(root); ++r) {
                const QModelIndex i = tree->model()->index(r, 0, root);
                if (!tree->isRowHidden(r, root)) names << i.data().toString();
            }
            names.sort();
            return names;
        };
        QStringList warnings;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A box over the dialog (a name it could not open) is noted and answered.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warnings << box->text();
                box->buttons().front()->click();
                return;
            }
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
            auto* box = dlg->findChild<QDialogButtonBox*>("buttonBox");
            QPushButton* open = box ? box->button(QDialogButtonBox::Open) : nullptr;
            if (++tries > 200 || !edit || !open) {
                poll.stop();
                dlg->reject();
                return;
            }
            if (stage == Look) {
                if (listed(dlg).size() < 2) return;
                offered = open->isEnabled() && edit->text() == "*.xls";
                edit->setText("*.txt");
                offeredAfter = open->isEnabled();
                open->click();
                stage = Filtered;
            } else if (stage == Filtered) {
                stayed = dlg->isVisible();
                listedAfter = listed(dlg);
                if (listedAfter != QStringList{"notes.txt"} && tries < 200) return;
                edit->setText("notes.txt");
                open->click();
                stage = Done;
                tries = 180;
            } else {
                // Still open: the file it lists was not taken.
                if (tries < 200) return;
                poll.stop();
                dlg->reject();
            }
        });
        poll.start();
        TFileDialogRequest r;
        r.Filter = "NEIS export workbook|*.xls";
        r.InitialDir = AnsiString(dir.path().toStdString());
        r.FileName = "*.xls";
        r.DefaultExt = "xls";
        r.Options = several ? TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofAllowMultiSelect, ofEnableSizing}
                            : TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
        const bool taken = FileDialogs().Execute(r);
        poll.stop();
        EXPECT_TRUE(offered) << "Open greyed with the pattern in the name field";
        EXPECT_TRUE(offeredAfter) << "Open greyed with a typed pattern";
        EXPECT_TRUE(stayed) << "Open on a pattern took it for a file";
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" / ").toStdString();
        EXPECT_EQ(listedAfter, QStringList{"notes.txt"});
        ASSERT_TRUE(taken);
        EXPECT_EQ(QFileInfo(QString::fromStdString(ResolvePath(r.FileName))).fileName().toStdString(), "notes.txt");
        EXPECT_EQ(stage, Done);
    }
}

// ---- Fitting the screen ----------------------------------------------------------------------
// The whole window of the modal dialog open now against the screen it is on (the offscreen
// screen is 800x600), then closed.
struct TFit {
    bool seen = false;
    QRect frame, screen;
};
void LookAndClose(TFit& fit) {
    QWidget* dlg = QApplication::activeModalWidget();
    if (!dlg || !dlg->isVisible()) return;
    fit.seen = true;
    fit.frame = dlg->frameGeometry();
    fit.screen = dlg->screen()->geometry();
    if (auto* box = qobject_cast<QMessageBox*>(dlg)) box->buttons().front()->click();
    else if (auto* d = qobject_cast<QDialog*>(dlg)) d->reject();
}

// Every dialog and box fits the screen it opens on and an 800x600 one, its buttons within reach: the
// file dialog of every kind and the message boxes, the one with every button the widest.
TEST_F(FrameDecor, EveryDialogFitsAn800x600Screen) {
    // The headless screen is 800 wide: each whole window must also fit 800x600.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800);
    const QRect small(0, 0, 800, 600);
    TForm* owner = Form(800, 560, true);
    (void)owner;
    qtdrv::ProcessEvents();
    const struct FileCase {
        const char* name;
        bool save, multi;
    } files[] = {{"open", false, false}, {"open several", false, true}, {"save", true, false}};
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        TFit fit;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!fit.seen) LookAndClose(fit);
        });
        poll.start();
        TFileDialogRequest r;
        r.Save = c.save;
        if (c.multi) r.Options = TOpenOptions{ofAllowMultiSelect};
        r.Title = "Save the report as a plain workbook, then read it here";
        r.Filter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
        r.FileName = "*.xls";
        FileDialogs().Execute(r);
        poll.stop();
        ASSERT_TRUE(fit.seen);
        EXPECT_TRUE(fit.screen.contains(fit.frame) && fit.frame.width() <= small.width() &&
                    fit.frame.height() <= small.height())
            << "frame " << fit.frame.x() << "," << fit.frame.y() << " "
                                                    << fit.frame.width() << "x" << fit.frame.height();
    }
    const struct BoxCase {
        const char* name;
        TMsgDlgButtons buttons;
    } boxes[] = {{"OK", {mbOK}},
                 {"yes, no and cancel", mbYesNoCancel},
                 {"every button", {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                                   mbYesToAll, mbHelp}}};
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.name);
        TFit fit;
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            LookAndClose(fit);
        };
        TQtDialogService service;
        service.ButtonBox("End all work?", "reveded", MB_ICONQUESTION, MessageDlgButtons(c.buttons), 0, 0);
        ASSERT_TRUE(fit.seen);
        EXPECT_TRUE(fit.screen.contains(fit.frame) && fit.frame.width() <= small.width() &&
                    fit.frame.height() <= small.height())
            << "frame " << fit.frame.x() << "," << fit.frame.y() << " "
                                                    << fit.frame.width() << "x" << fit.frame.height();
    }
}

}  // namespace
