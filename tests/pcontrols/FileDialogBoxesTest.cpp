// zv: utf-8 literals
// The boxes the open dialog shows over itself speak the program's language: a name typed
// amiss is said in Korean and typed again, instead of being handed to a reader whose English
// error would say it.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/controls/Dialogs.h"
#include "platform/controls/FormsQt.h"
#include "tests/support/ControlsFixture.h"

namespace {

// The program's own boxes, as it shows them, not the fixture's scripted ones.
class FileDialogBoxes : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        previous_ = SetDialogService(&boxes_);
    }
    void TearDown() override {
        SetDialogService(previous_);
        ControlsTest::TearDown();
    }

private:
    TQtDialogService boxes_;
    IDialogService* previous_ = nullptr;
};

bool HasHangul(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
    return false;
}

// A mistyped name (one file or several, as the imports open the dialog; a name differing only
// in case is no mistake, the program matching names so): a Korean box naming it, with a Korean
// button, over the dialog, which stays open; the right name then typed is taken.
TEST_F(FileDialogBoxes, AMistypedNameIsSaidInKoreanAndTheDialogStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("list.xls"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const struct {
        bool Several;
        QString Typed;
        bool Refused;
    } cases[] = {{false, "lsit.xls", true}, {true, "lsit.xls", true}, {false, "LIST.XLS", false},
                 {true, "LIST.XLS", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString() + (c.Several ? " (several)" : " (one)"));
        enum { Type, Retype, Done } stage = Type;
        QStringList texts, buttons;
        bool stayed = false;
        int tries = 0;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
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
            if (stage == Type) {
                // Typed as a user types, into the field that has the focus: the list would
                // otherwise put the names of the files it selects among them into the field.
                dlg->activateWindow();
                edit->setFocus(Qt::OtherFocusReason);
                if (!edit->hasFocus()) return;
                edit->setText(c.Typed);
                // Clicked after this turn: a box it opens runs its own loop, in which this
                // timer must fire again to answer it.
                QTimer::singleShot(0, open, [open] { open->click(); });
                stage = Retype;
            } else if (stage == Retype) {
                stayed = dlg->isVisible();
                edit->setText("list.xls");
                open->click();
                stage = Done;
            }
        });
        poll.start();
        TFileDialogRequest r;
        r.Filter = "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*";
        r.InitialDir = AnsiString(dir.path().toStdString());
        r.FileName = "*.xls";
        r.DefaultExt = "xls";
        r.Options = c.Several ? TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofAllowMultiSelect, ofEnableSizing}
                              : TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
        const bool taken = FileDialogs().Execute(r);
        poll.stop();
        ASSERT_TRUE(taken);
        if (!c.Refused) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(" / ").toStdString();
            EXPECT_EQ(QFileInfo(QString::fromStdString(ResolvePath(r.FileName))).fileName().toStdString(), "list.xls");
            continue;
        }
        ASSERT_EQ(texts.size(), 1) << "no box for the mistyped name";
        EXPECT_TRUE(HasHangul(texts[0])) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains("lsit.xls")) << texts[0].toStdString();
        for (const QString& b : buttons) EXPECT_TRUE(HasHangul(b)) << b.toStdString();
        EXPECT_TRUE(stayed) << "the dialog closed on the mistyped name";
        EXPECT_EQ(QFileInfo(QString::fromStdString(ResolvePath(r.FileName))).fileName().toStdString(), "list.xls");
    }
}

}  // namespace
