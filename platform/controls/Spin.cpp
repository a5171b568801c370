// zv: utf-8 literals
// The spin edit: the edit's line widget with two arrow buttons inside its right edge.
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Spin.h"

// Puts two arrow buttons inside a one-line edit and treats the edit's text as the only store of
// the number. Value parses and bounds that text, SetValue bounds a number and writes it back, and
// the buttons, VK_UP and VK_DOWN step by calling one after the other. The line edit owns the
// buttons as their parent, so TSpinLink holds them through QPointer, which turns null when they
// are destroyed.
struct TSpinLink {
    QPointer<QToolButton> Up;
    QPointer<QToolButton> Down;
};

namespace {
constexpr int ArrowWidth = 16;
}

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner), spin_(std::make_unique<TSpinLink>()) {
    SetBounds(0, 0, 121, 21);
    TCustomEdit::SetText("0");
}

TSpinEdit::~TSpinEdit() = default;

bool TSpinEdit::TextIsNumber() const {
    int v = 0;
    return TryStrToInt(Trim(Text()), v);
}

int TSpinEdit::CheckValue(int v) const {
    if (maxValue_ == minValue_) return v;
    if (v < minValue_) return minValue_;
    if (v > maxValue_) return maxValue_;
    return v;
}

int TSpinEdit::Value() const {
    int v = 0;
    if (!TryStrToInt(Trim(Text()), v)) return minValue_;
    return CheckValue(v);
}

void TSpinEdit::SetValue(int v) { SetText(IntToStr(CheckValue(v))); }

void TSpinEdit::SetMinValue(int v) {
    minValue_ = v;
    // Value already applies the new bound: the text 50 under a new maximum of 20 is rewritten as
    // 20. Text that is no number waits for DoExit.
    if (TextIsNumber()) SetValue(Value());
}

void TSpinEdit::SetMaxValue(int v) {
    maxValue_ = v;
    if (TextIsNumber()) SetValue(Value());
}

void TSpinEdit::SetEditorEnabled(bool v) { editorEnabled_ = v; }

void TSpinEdit::UpClick(TObject*) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    SetValue(Value() + increment_);
}

void TSpinEdit::DownClick(TObject*) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    // The step starts from the bounded value: with bounds 0 and 100, the text 150 steps down to
    // 99.
    SetValue(Value() - increment_);
}

bool TSpinEdit::IsValidChar(char Key) const {
    Byte k = Byte(Key);
    if (k < 0x20) return true;  // editing keys
    if (!editorEnabled_) return false;
    return (Key >= '0' && Key <= '9') || Key == '-' || Key == '+';
}

void TSpinEdit::KeyPress(char& Key) {
    if (!IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    TCustomEdit::KeyPress(Key);
}

void TSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_UP) {
        UpClick(this);
        // Zeroed because the inherited handler still runs and must not act on the arrow as well.
        Key = 0;
    } else if (Key == VK_DOWN) {
        DownClick(this);
        Key = 0;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

bool TSpinEdit::WantsKey(Word Key, TShiftState Shift) const {
    if (Key == VK_UP || Key == VK_DOWN) return true;
    return TCustomEdit::WantsKey(Key, Shift);
}

void TSpinEdit::DoExit() {
    // A text that is no number or lies outside the bounds shows the value it reads as.
    int v = 0;
    // Put right before the inherited DoExit, so whatever that runs reads the corrected text.
    if (!TryStrToInt(Trim(Text()), v) || CheckValue(v) != v) SetValue(Value());
    TCustomEdit::DoExit();
}

QWidget* TSpinEdit::CreateWidget(QWidget* ParentWidget) {
    QWidget* w = TCustomEdit::CreateWidget(ParentWidget);
    // Holds while CreateParams leaves ES_MULTILINE out; with that style the base makes a plain
    // text edit.
    auto* le = static_cast<QLineEdit*>(w);
    auto make = [this, le](Qt::ArrowType arrow, bool up) {
        auto* b = new QToolButton(le);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        // A click on an arrow leaves the focus and the caret in the edit.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        QObject::connect(b, &QToolButton::clicked, b, [this, up] {
            RunGuarded(this, [this, up] {
                if (up) UpClick(this);
                else DownClick(this);
            });
        });
        return b;
    };
    spin_->Up = make(Qt::UpArrow, true);
    spin_->Down = make(Qt::DownArrow, false);
    // Keeps the text from running under the buttons.
    le->setTextMargins(0, 0, ArrowWidth, 0);
    return w;
}

void TSpinEdit::InitWidget() {
    TCustomEdit::InitWidget();
    BoundsChanged(true);
}

void TSpinEdit::BoundsChanged(bool sizeChanged) {
    TCustomEdit::BoundsChanged(sizeChanged);
    // Null until CreateWidget has made the buttons.
    if (!spin_->Up || !spin_->Down) return;
    int h = std::max(2, Height() - 2);
    int x = std::max(0, Width() - ArrowWidth - 1);
    spin_->Up->setGeometry(x, 1, ArrowWidth, h / 2);
    // The lower button takes the odd pixel: a height of 21 gives 19, split into 9 and 10.
    spin_->Down->setGeometry(x, 1 + h / 2, ArrowWidth, h - h / 2);
}
