// zv: utf-8 literals
// Label, edits and memo, buttons, check and radio boxes, group box.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QValidator>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/QtBridge.h"

namespace {
int CP949Bytes(const QString& s) { return int(FromQString(s).size()); }

// Byte offset in CP949 text -> character index.
int CharIndexOfByte(const AnsiString& s, int byteOffset) {
    int chars = 0;
    std::size_t i = 0;
    while (i < s.size() && int(i) < byteOffset) {
        i += cp949::IsLeadByte(Byte(s[i])) && i + 1 < s.size() ? 2 : 1;
        ++chars;
    }
    return chars;
}

int ByteOffsetOfChar(const QString& s, int charIndex) { return CP949Bytes(s.left(charIndex)); }
}  // namespace

// ---- TCustomLabel -----------------------------------------------------------------------------
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ << csOpaque << csReplicatable;
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout l) {
    if (l == layout_) return;
    layout_ = l;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    if (v) controlStyle_ >> csOpaque;
    else controlStyle_ << csOpaque;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* c) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::SetText(const AnsiString& s) {
    if (s == Text()) return;
    TGraphicControl::SetText(s);
    AdjustBounds();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TCustomLabel::DoDrawText(TCanvas* Canvas, TRect& Rect, unsigned Flags) {
    AnsiString text = Text();
    if ((Flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
    if (!showAccelChar_) Flags |= DT_NOPREFIX;
    Canvas->SetFont(Font());
    if (!Enabled()) {
        OffsetRect(Rect, 1, 1);
        Canvas->Font()->SetColor(clBtnHighlight);
        DrawText(Canvas, text, -1, &Rect, Flags);
        OffsetRect(Rect, -1, -1);
        Canvas->Font()->SetColor(clBtnShadow);
        DrawText(Canvas, text, -1, &Rect, Flags);
    } else {
        DrawText(Canvas, text, -1, &Rect, Flags);
    }
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!transparent_) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    unsigned flags = DT_EXPANDTABS | align[alignment_] | (wordWrap_ ? DT_WORDBREAK : 0u);
    if (layout_ != tlTop) {
        TRect calc = r;
        DoDrawText(c, calc, flags | DT_CALCRECT);
        int h = calc.Height();
        if (layout_ == tlBottom) OffsetRect(r, 0, r.Height() - h);
        else OffsetRect(r, 0, (r.Height() - h) / 2);
    }
    DoDrawText(c, r, flags);
}

void TCustomLabel::AdjustBounds() {
    if (!autoSize_ || (ComponentState() & csLoading)) return;
    EnsureWidgetApplication();
    TRect r = ClientRect();
    if (!wordWrap_) r.Right = r.Left + 0x7FFF;
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DoDrawText(Canvas(), r, DT_EXPANDTABS | DT_CALCRECT | align[alignment_] |
                                (wordWrap_ ? DT_WORDBREAK : 0u));
    int x = Left();
    if (alignment_ == taRightJustify) x += Width() - r.Right;
    else if (alignment_ == taCenter) x += (Width() - r.Right) / 2;
    SetBounds(x, Top(), r.Right, r.Bottom);
}

// ---- TCustomEdit ------------------------------------------------------------------------------
// What the edit's validator needs of it.
struct TEditLink {
    static bool Setting(const TCustomEdit* e) { return e->settingText_; }
    static AnsiString Conform(const TCustomEdit* e, const AnsiString& s) { return e->Conform(s); }
};

namespace {
// Applies the char case and the CP949 byte limit to what the user types or pastes: the
// inserted part is cut to fit, as the Windows edit control does.
class TEditValidator : public QValidator {
public:
    TEditValidator(TCustomEdit* edit, QObject* parent) : QValidator(parent), edit_(edit) {}
    mutable QString prev;
    State validate(QString& input, int& pos) const override {
        if (!edit_ || TEditLink::Setting(edit_)) return Acceptable;
        QString s = input;
        if (edit_->CharCase() == ecUpperCase) s = s.toUpper();
        else if (edit_->CharCase() == ecLowerCase) s = s.toLower();
        int max = edit_->MaxLength();
        if (max > 0 && CP949Bytes(s) > max) {
            int pre = 0;
            while (pre < s.size() && pre < prev.size() && s[pre] == prev[pre]) ++pre;
            int suf = 0;
            while (suf < s.size() - pre && suf < prev.size() - pre &&
                   s[s.size() - 1 - suf] == prev[prev.size() - 1 - suf])
                ++suf;
            QString head = s.left(pre), tail = s.right(suf);
            QString ins = s.mid(pre, s.size() - pre - suf);
            int room = max - CP949Bytes(head) - CP949Bytes(tail);
            if (room < 0) return Invalid;
            while (!ins.isEmpty() && CP949Bytes(ins) > room) ins.chop(1);
            s = head + ins + tail;
            pos = int(head.size() + ins.size());
        }
        input = s;
        return Acceptable;
    }
    void Detach() { edit_ = nullptr; }

private:
    TCustomEdit* edit_;
};
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomEdit::~TCustomEdit() = default;

AnsiString TCustomEdit::Conform(const AnsiString& s) const {
    AnsiString r = s;
    if (charCase_ == ecUpperCase) r = FromQString(ToQString(r).toUpper());
    else if (charCase_ == ecLowerCase) r = FromQString(ToQString(r).toLower());
    return r;
}

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget) {
    auto* le = new QLineEdit(ParentWidget);
    auto* v = new TEditValidator(this, le);
    le->setValidator(v);
    QObject::connect(le, &QLineEdit::textChanged, le, [this, v](const QString& t) {
        v->prev = t;
        if (settingText_) return;
        WidgetTextEdited();
    });
    return le;
}

void TCustomEdit::InitWidget() {
    TWinControl::InitWidget();
    auto* le = static_cast<QLineEdit*>(Widget());
    settingText_ = true;
    le->setText(ToQString(text_));
    if (auto* v = dynamic_cast<TEditValidator*>(const_cast<QValidator*>(le->validator())))
        v->prev = le->text();
    settingText_ = false;
    le->setReadOnly(readOnly_);
    le->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
    le->setFrame(borderStyle_ != bsNone);
    int start = CharIndexOfByte(text_, selStart_);
    int len = CharIndexOfByte(text_, selStart_ + selLength_) - start;
    if (len > 0) le->setSelection(start, len);
    else le->setCursorPosition(start);
}

void TCustomEdit::SaveWidgetState() {
    auto* le = static_cast<QLineEdit*>(Widget());
    if (!le) return;
    QString t = le->text();
    text_ = FromQString(t);
    int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    int len = le->hasSelectedText() ? int(le->selectedText().size()) : 0;
    selStart_ = ByteOffsetOfChar(t, start);
    selLength_ = ByteOffsetOfChar(t, start + len) - selStart_;
}

AnsiString TCustomEdit::GetText() const {
    if (auto* le = static_cast<QLineEdit*>(Widget())) return FromQString(le->text());
    return text_;
}

void TCustomEdit::SetText(const AnsiString& s) {
    if (s == GetText()) return;
    AnsiString v = Conform(s);
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        settingText_ = true;
        le->setText(ToQString(v));
        settingText_ = false;
        text_ = v;
    } else {
        text_ = v;
        selStart_ = selLength_ = 0;
    }
    modified_ = false;
    Perform(CM_TEXTCHANGED);
    Change();
}

void TCustomEdit::WidgetTextEdited() {
    modified_ = true;
    RunGuarded(this, [this] { Change(); });
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::SetMaxLength(int v) { maxLength_ = v < 0 ? 0 : v; }

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (auto* le = static_cast<QLineEdit*>(Widget())) le->setReadOnly(v);
}

void TCustomEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    if (auto* le = static_cast<QLineEdit*>(Widget()))
        le->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    if (c != ecNormal) {
        AnsiString t = GetText();
        AnsiString conformed = Conform(t);
        if (conformed != t) SetText(conformed);
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    if (auto* le = static_cast<QLineEdit*>(Widget())) le->setFrame(b != bsNone);
}

int TCustomEdit::SelStart() const {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
        return ByteOffsetOfChar(le->text(), start);
    }
    return selStart_;
}

void TCustomEdit::SetSelStart(int v) {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        le->setCursorPosition(CharIndexOfByte(GetText(), v));
        return;
    }
    selStart_ = std::clamp(v, 0, int(text_.size()));
    selLength_ = 0;
}

int TCustomEdit::SelLength() const {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        if (!le->hasSelectedText()) return 0;
        QString t = le->text();
        int start = le->selectionStart();
        return ByteOffsetOfChar(t, start + int(le->selectedText().size())) - ByteOffsetOfChar(t, start);
    }
    return selLength_;
}

void TCustomEdit::SetSelLength(int v) {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        AnsiString t = GetText();
        int startByte = SelStart();
        int start = CharIndexOfByte(t, startByte);
        int end = CharIndexOfByte(t, startByte + std::max(0, v));
        le->setSelection(start, end - start);
        return;
    }
    selLength_ = std::clamp(v, 0, int(text_.size()) - selStart_);
}

AnsiString TCustomEdit::SelText() const {
    if (auto* le = static_cast<QLineEdit*>(Widget())) return FromQString(le->selectedText());
    return text_.substr(std::size_t(selStart_), std::size_t(selLength_));
}

void TCustomEdit::SetSelText(const AnsiString& s) {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        le->insert(ToQString(s));
        return;
    }
    AnsiString t = text_;
    t.replace(std::size_t(selStart_), std::size_t(selLength_), s);
    int pos = selStart_ + int(s.size());
    SetText(t);
    selStart_ = pos;
    selLength_ = 0;
}

void TCustomEdit::SelectAll() {
    if (auto* le = static_cast<QLineEdit*>(Widget())) {
        le->selectAll();
        return;
    }
    selStart_ = 0;
    selLength_ = int(text_.size());
}

void TCustomEdit::ClearSelection() { SetSelText(AnsiString()); }
void TCustomEdit::Clear() { SetText(AnsiString()); }

void TCustomEdit::CopyToClipboard() {
    AnsiString s = SelText();
    if (!s.empty() && !passwordChar_) Clipboard()->SetAsText(s);
}

void TCustomEdit::CutToClipboard() {
    if (readOnly_) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (readOnly_) return;
    SetSelText(Clipboard()->AsText());
}

void TCustomEdit::Undo() {
    if (auto* le = static_cast<QLineEdit*>(Widget())) le->undo();
}

bool TCustomEdit::CanUndo() const {
    auto* le = static_cast<QLineEdit*>(Widget());
    return le && le->isUndoAvailable();
}

void TCustomEdit::KeyPress(char& Key) { TWinControl::KeyPress(Key); }

void TCustomEdit::DoEnter() {
    if (autoSelect_ && !ControlState().Contains(csLButtonDown)) SelectAll();
    TWinControl::DoEnter();
}

bool TCustomEdit::WantsKey(Word Key, TShiftState Shift) const {
    switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    default: return TWinControl::WantsKey(Key, Shift);
    }
}

// ---- TCustomMemo ------------------------------------------------------------------------------
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
    AnsiString ClassName() const override { return "TMemoStrings"; }
    int Count() const override { return int(Lines().size()); }
    AnsiString Get(int index) const override {
        auto l = Lines();
        if (index < 0 || index >= int(l.size())) Error("List index out of bounds (%d)", index);
        return l[std::size_t(index)];
    }
    void Put(int index, const AnsiString& s) override {
        auto l = Lines();
        if (index < 0 || index >= int(l.size())) Error("List index out of bounds (%d)", index);
        l[std::size_t(index)] = s;
        Store(l);
    }
    void Insert(int index, const AnsiString& s) override {
        auto l = Lines();
        if (index < 0 || index > int(l.size())) Error("List index out of bounds (%d)", index);
        l.insert(l.begin() + index, s);
        Store(l);
    }
    void Delete(int index) override {
        auto l = Lines();
        if (index < 0 || index >= int(l.size())) Error("List index out of bounds (%d)", index);
        l.erase(l.begin() + index);
        Store(l);
    }
    void Clear() override { memo_->SetText(AnsiString()); }
    void SetText(const AnsiString& s) override { memo_->SetText(s); }

private:
    std::vector<AnsiString> Lines() const {
        std::vector<AnsiString> out;
        AnsiString t = memo_->Text();
        std::size_t i = 0;
        while (i < t.size()) {
            std::size_t j = t.find_first_of("\r\n", i);
            if (j == AnsiString::npos) {
                out.push_back(t.substr(i));
                break;
            }
            out.push_back(t.substr(i, j - i));
            i = j + ((t[j] == '\r' && j + 1 < t.size() && t[j + 1] == '\n') ? 2 : 1);
        }
        return out;
    }
    void Store(const std::vector<AnsiString>& l) {
        AnsiString t;
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (i) t += "\r\n";
            t += l[i];
        }
        memo_->SetText(t);
    }
    TCustomMemo* memo_;
};

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
    SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::Lines() const { return lines_.get(); }
void TCustomMemo::SetLines(TStrings* s) { lines_->Assign(s); }

QWidget* TCustomMemo::CreateWidget(QWidget* ParentWidget) {
    auto* te = new QPlainTextEdit(ParentWidget);
    auto prev = std::make_shared<QString>();
    QObject::connect(te, &QPlainTextEdit::textChanged, te, [this, te, prev] {
        if (TEditLink::Setting(this)) {
            *prev = te->toPlainText();
            return;
        }
        QString s = te->toPlainText();
        // MaxLength counts CP949 bytes (a line break as CR LF): what was typed or pasted is
        // cut to fit, never a double-byte character in half.
        const int max = MaxLength();
        auto bytes = [](const QString& q) { return CP949Bytes(q) + int(q.count(QChar('\n'))); };
        const QString before = *prev;
        if (max > 0 && bytes(s) > max) {
            int pre = 0;
            while (pre < s.size() && pre < prev->size() && s[pre] == (*prev)[pre]) ++pre;
            int suf = 0;
            while (suf < s.size() - pre && suf < prev->size() - pre &&
                   s[s.size() - 1 - suf] == (*prev)[prev->size() - 1 - suf])
                ++suf;
            QString head = s.left(pre), tail = s.right(suf);
            QString ins = s.mid(pre, s.size() - pre - suf);
            while (!ins.isEmpty() && bytes(head) + bytes(ins) + bytes(tail) > max) ins.chop(1);
            s = head + ins + tail;
            settingText_ = true;
            te->setPlainText(s);
            QTextCursor c = te->textCursor();
            c.setPosition(int(head.size() + ins.size()));
            te->setTextCursor(c);
            settingText_ = false;
            *prev = s;
            if (s == before) return;
        }
        *prev = s;
        WidgetTextEdited();
    });
    return te;
}

void TCustomMemo::InitWidget() {
    TWinControl::InitWidget();
    auto* te = static_cast<QPlainTextEdit*>(Widget());
    settingText_ = true;
    te->setPlainText(ToQString(StringReplace(text_, "\r\n", "\n", rfReplaceAll)));
    settingText_ = false;
    te->setReadOnly(ReadOnly());
    te->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    bool h = memoScrollBars_ == ssHorizontal || memoScrollBars_ == ssBoth;
    bool v = memoScrollBars_ == ssVertical || memoScrollBars_ == ssBoth;
    te->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    te->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SaveWidgetState() {
    if (Widget()) text_ = GetText();
}

AnsiString TCustomMemo::GetText() const {
    if (auto* te = static_cast<QPlainTextEdit*>(Widget()))
        return StringReplace(FromQString(te->toPlainText()), "\n", "\r\n", rfReplaceAll);
    return text_;
}

void TCustomMemo::SetText(const AnsiString& s) {
    if (s == GetText()) return;
    if (auto* te = static_cast<QPlainTextEdit*>(Widget())) {
        settingText_ = true;
        AnsiString n = StringReplace(StringReplace(s, "\r\n", "\n", rfReplaceAll), "\r", "\n", rfReplaceAll);
        te->setPlainText(ToQString(n));
        settingText_ = false;
    }
    text_ = s;
    Change();
}

void TCustomMemo::SetScrollBars(TScrollStyle s) {
    memoScrollBars_ = s;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    if (auto* te = static_cast<QPlainTextEdit*>(Widget()))
        te->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TCustomMemo::WantsKey(Word Key, TShiftState Shift) const {
    if (Key == VK_RETURN) return WantReturns;
    if (Key == VK_TAB) return WantTabs;
    return TCustomEdit::WantsKey(Key, Shift);
}

// ---- Buttons ------------------------------------------------------------------------------------
TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = {csSetCaption, csDoubleClicks};
    SetTabStop(true);
}

void TButtonControl::InitWidget() {
    TWinControl::InitWidget();
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(ToQString(Caption()));
}

void TButtonControl::TextChanged() {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(ToQString(Caption()));
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

QWidget* TButton::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QPushButton(ParentWidget);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { RunGuarded(this, [this] { Click(); }); });
    return b;
}

void TButton::InitWidget() {
    TButtonControl::InitWidget();
    static_cast<QPushButton*>(Widget())->setDefault(default_);
}

void TButton::SetDefault(bool v) {
    default_ = v;
    if (auto* b = static_cast<QPushButton*>(Widget())) b->setDefault(v);
}

void TButton::Click() {
    TDeliveryScope guard(this);
    if (modalResult_ != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    if (guard.Freed()) return;
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGKEY) {
        TWMKey& k = reinterpret_cast<TWMKey&>(Message);
        bool plain = KeyDataToShiftState(k.KeyData).Empty();
        if (plain && CanFocus() &&
            ((k.CharCode == VK_RETURN && (default_ || Focused())) ||
             (k.CharCode == VK_ESCAPE && cancel_))) {
            Click();
            Message.Result = 1;
        }
        return;
    }
    TButtonControl::Dispatch(Message);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 97, 17);
}

QWidget* TCustomCheckBox::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QCheckBox(ParentWidget);
    QObject::connect(b, &QCheckBox::clicked, b, [this, b] {
        RunGuarded(this, [this, b] {
            state_ = b->checkState() == Qt::Checked ? cbChecked
                     : b->checkState() == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
            Toggle();
        });
    });
    return b;
}

void TCustomCheckBox::InitWidget() {
    TButtonControl::InitWidget();
    auto* b = static_cast<QCheckBox*>(Widget());
    QSignalBlocker block(b);
    b->setTristate(allowGrayed_);
    b->setCheckState(state_ == cbChecked ? Qt::Checked
                     : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    b->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCustomCheckBox::SaveWidgetState() {}

TCheckBoxState TCustomCheckBox::State() const { return state_; }

void TCustomCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    if (auto* b = static_cast<QCheckBox*>(Widget())) {
        QSignalBlocker block(b);
        b->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    Click();
}

void TCustomCheckBox::SetAllowGrayed(bool v) {
    allowGrayed_ = v;
    if (auto* b = static_cast<QCheckBox*>(Widget())) b->setTristate(v);
}

void TCustomCheckBox::Toggle() { Click(); }

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
}

QWidget* TRadioButton::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QRadioButton(ParentWidget);
    // Siblings under one parent exclude each other; the object keeps that rule itself.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, b, [this, b] {
        RunGuarded(this, [this, b] {
            if (!b->isChecked()) {
                QSignalBlocker block(b);
                b->setChecked(true);  // a click never unchecks a radio button
                return;
            }
            checked_ = false;
            SetChecked(true);
        });
    });
    return b;
}

void TRadioButton::InitWidget() {
    TButtonControl::InitWidget();
    auto* b = static_cast<QRadioButton*>(Widget());
    QSignalBlocker block(b);
    b->setChecked(checked_);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (auto* b = static_cast<QRadioButton*>(Widget())) {
        QSignalBlocker block(b);
        b->setChecked(v);
    }
    if (!v) return;
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
    }
    Click();
}

// ---- Group box ----------------------------------------------------------------------------------
TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                     csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
    TCustomControl::AdjustClientRect(Rect);
    EnsureWidgetApplication();
    int h = const_cast<TCustomGroupBox*>(this)->Canvas()->TextHeight("0");
    Rect.Top += h;
    InflateRect(Rect, -1, -1);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    int h = c->TextHeight("0");
    TRect r{0, h / 2 - 1, Width(), Height()};
    DrawEdge(c, &r, EDGE_ETCHED, BF_RECT);
    AnsiString text = Text();
    if (!text.empty()) {
        TRect tr{8, 0, 0, h};
        DrawText(c, text, -1, &tr, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        DrawText(c, text, -1, &tr, DT_LEFT | DT_SINGLELINE);
    }
}

void TCustomGroupBox::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}
