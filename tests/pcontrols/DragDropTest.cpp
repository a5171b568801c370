// zv: utf-8 literals
// Drops through the toolkit: a registered window's drag events reach the target's calls with a
// data object over the MIME data, and the target's effects become the drop actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"

namespace {

// A target that logs the order of its calls, keeps what came with the latest one and replies with
// the effect the test has chosen. Tests change the answer between events to see how it turns into
// a drop action.
struct Recorder : IDropTarget {
    std::vector<std::string> calls;
    std::shared_ptr<IDataObject> data;
    DWORD keys = 0, offered = 0, answer = DROPEFFECT_COPY;
    TPoint pt{};
    HRESULT DragEnter(const std::shared_ptr<IDataObject>& d, DWORD k, TPoint p, DWORD& e) override {
        calls.push_back("enter");
        // The effect goes in as what the source offers and comes out as the reply, so it has to be
        // saved before it is overwritten. Holding the shared pointer lets a test read the data
        // after the call has returned.
        data = d, keys = k, pt = p, offered = e;
        e = answer;
        return S_OK;
    }
    // No data object comes with this call, so data still holds the one from DragEnter.
    HRESULT DragOver(DWORD k, TPoint p, DWORD& e) override {
        calls.push_back("over");
        keys = k, pt = p, offered = e;
        e = answer;
        return S_OK;
    }
    HRESULT DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(const std::shared_ptr<IDataObject>& d, DWORD k, TPoint p, DWORD& e) override {
        calls.push_back("drop");
        data = d, keys = k, pt = p, offered = e;
        e = answer;
        return S_OK;
    }
};

std::vector<Byte> Bytes(IDataObject& d, TClipboardFormat f) {
    std::vector<Byte> b;
    EXPECT_TRUE(GetDataBytes(d, f, b)) << f;
    return b;
}

// Keeps the order in which the formats are listed, which the tests compare as well. The loop ends
// at the first answer other than S_OK.
std::vector<TClipboardFormat> Formats(IDataObject& d) {
    std::shared_ptr<IEnumFORMATETC> e;
    EXPECT_EQ(d.EnumFormatEtc(DATADIR_GET, e), S_OK);
    std::vector<TClipboardFormat> v;
    FORMATETC f;
    while (e && e->Next(1, &f, nullptr) == S_OK) v.push_back(f.cfFormat);
    return v;
}

class Drops : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        c = new TCustomControl(nullptr);
        c->SetBounds(0, 0, 200, 150);
        // Kept apart from the control, because RegistrationRules still asks about this handle
        // after the control is gone.
        h = c->Handle();
        target = std::make_shared<Recorder>();
        // A fatal check: if the registration fails, the body of the test is not run.
        ASSERT_EQ(RegisterDragDrop(h, target), S_OK);
    }
    void TearDown() override {
        // RegistrationRules deletes the control itself and leaves null here, which delete accepts.
        delete c;
        QApplication::processEvents();
    }
    QWidget* W() const { return static_cast<QWidget*>(h); }

    TCustomControl* c = nullptr;
    HWND h = nullptr;
    std::shared_ptr<Recorder> target;
};

TEST_F(Drops, TextRichTextAndAColumn) {
    QMimeData md;
    md.setText(QString::fromStdU16String(u"\uAC00\uB098 abc"));
    md.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 x}"));
    // The Windows format name travels inside the MIME type, as the quoted value. The length is
    // given because the data has zero bytes, at which a plain string would end.
    md.setData(QStringLiteral("application/x-qt-windows-mime;value=\"Grid Column\""), QByteArray("\x03\0\0\0", 4));
    QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(W(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    ASSERT_EQ(target->calls, (std::vector<std::string>{"enter"}));
    EXPECT_EQ(target->keys, DWORD(MK_CONTROL | MK_LBUTTON));
    EXPECT_EQ(target->offered, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    // Qt reports the position within the widget while the target is given a screen point, so the
    // expected value has to be mapped.
    const QPoint g = W()->mapToGlobal(QPoint(5, 6));
    EXPECT_EQ(target->pt, (TPoint{g.x(), g.y()}));

    IDataObject& d = *target->data;
    const TClipboardFormat rtf = RegisterClipboardFormat("Rich Text Format");
    const TClipboardFormat col = RegisterClipboardFormat("Grid Column");
    // The one text is offered both as CF_TEXT and as CF_UNICODETEXT, ahead of the other formats.
    EXPECT_EQ(Formats(d), (std::vector<TClipboardFormat>{CF_TEXT, CF_UNICODETEXT, rtf, col}));
    // In the Korean code page each of the two syllables takes two bytes, so 4 bytes, 4 for the
    // space and letters and 1 terminator make 9.
    EXPECT_EQ(Bytes(d, CF_TEXT), (std::vector<Byte>{0xB0, 0xA1, 0xB3, 0xAA, ' ', 'a', 'b', 'c', 0}));
    const std::vector<Byte> wide = Bytes(d, CF_UNICODETEXT);
    // Six characters and a terminator are 7 units of 2 bytes, 14 in all, low byte first; bytes 12
    // and 13 are the terminator.
    ASSERT_EQ(wide.size(), 14u);
    EXPECT_EQ(wide[0] | (wide[1] << 8), 0xAC00);
    EXPECT_EQ(wide[12] | wide[13], 0);
    const std::vector<Byte> r = Bytes(d, rtf);
    // The text has 9 characters, and the length of 10 takes in a closing zero that the MIME data
    // did not have.
    EXPECT_EQ(std::string(r.begin(), r.end()), std::string("{\\rtf1 x}", 10));
    // A format known only by its name passes through byte for byte, with no terminator added.
    EXPECT_EQ(Bytes(d, col), (std::vector<Byte>{3, 0, 0, 0}));
    FORMATETC files;
    files.cfFormat = CF_HDROP;
    // The MIME data holds no URLs, so a file list is refused and not offered empty.
    EXPECT_EQ(d.QueryGetData(files), DV_E_FORMATETC);

    // An answer of no effect must leave the Qt event unaccepted, even though the call itself
    // returns S_OK.
    target->answer = DROPEFFECT_NONE;
    QDragMoveEvent move(QPoint(7, 8), Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_EQ(target->keys, DWORD(MK_LBUTTON));

    target->answer = DROPEFFECT_MOVE;
    // The button is already released at the drop, hence no button here, unlike in the enter and
    // move events.
    QDropEvent drop(QPointF(7, 8), Qt::CopyAction | Qt::MoveAction, &md, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(Bytes(*target->data, CF_TEXT).size(), 9u);
}

TEST_F(Drops, LocalFilesAreAFileDrop) {
    QMimeData md;
    md.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.csv")), QUrl::fromLocalFile(QString::fromStdU16String(u"/tmp/\uC810\uC218.xls")),
                QUrl(QStringLiteral("https://example.org/x"))});
    md.setText(QStringLiteral("/tmp/a b.csv"));  // as a file manager adds
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    IDataObject& d = *target->data;
    // The files win over the text that came with them, so the path is not offered a second time as
    // plain text.
    EXPECT_EQ(Formats(d), (std::vector<TClipboardFormat>{CF_HDROP}));
    const std::vector<Byte> b = Bytes(d, CF_HDROP);
    ASSERT_GE(b.size(), 20u);
    // The block opens with a 20-byte DROPFILES header whose first field is the offset of the
    // names, here right after the header.
    EXPECT_EQ(b[0], 20);
    EXPECT_EQ(b[16], 1);  // wide names
    std::u16string names;
    for (std::size_t i = 20; i + 1 < b.size(); i += 2) names.push_back(char16_t(b[i] | (b[i + 1] << 8)));
    // Each name ends with a zero and one more zero closes the list. The web address is missing,
    // since only local files can be listed.
    EXPECT_EQ(names, std::u16string(u"/tmp/a b.csv") + u'\0' + u"/tmp/\uC810\uC218.xls" + u'\0' + u'\0');

    QDragLeaveEvent leave;
    QApplication::sendEvent(W(), &leave);
    EXPECT_EQ(target->calls.back(), "leave");
}

TEST_F(Drops, RegistrationRules) {
    EXPECT_TRUE(W()->acceptDrops());
    EXPECT_EQ(RegisterDragDrop(h, std::make_shared<Recorder>()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(nullptr, std::make_shared<Recorder>()), DRAGDROP_E_INVALIDHWND);
    // The second registration was refused and did not replace the first target.
    EXPECT_EQ(RegisteredDropTarget(h), target);
    EXPECT_EQ(RevokeDragDrop(h), S_OK);
    // Registering and revoking also switch the widget's own acceptance of drops on and off.
    EXPECT_FALSE(W()->acceptDrops());
    EXPECT_EQ(RevokeDragDrop(h), DRAGDROP_E_NOTREGISTERED);
    QMimeData md;
    md.setText(QStringLiteral("x"));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &enter);
    EXPECT_TRUE(target->calls.empty());
    // A window that goes takes its registration with it.
    ASSERT_EQ(RegisterDragDrop(h, target), S_OK);
    delete c;
    // Cleared so that TearDown does not delete the control again.
    c = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(RegisteredDropTarget(h), nullptr);
}

TEST(GlobalBlocks, ZeroFilledAndSized) {
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5);
    ASSERT_NE(b, nullptr);
    // The size comes back exactly as asked for, not rounded up.
    EXPECT_EQ(GlobalSize(b), 5u);
    const Byte* p = static_cast<const Byte*>(GlobalLock(b));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 0);
    // Null means success here; a failed free would return the handle.
    EXPECT_EQ(GlobalFree(b), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
}

}  // namespace
