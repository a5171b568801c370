// zv: utf-8 literals
// Label, edits and memo, buttons, check and radio boxes, group box.
#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Cp949.h"

namespace {
// Wraps Qt widgets as label, edit, memo, button, check box, radio button and group box controls;
// the label and the group box paint themselves. The controls' fields hold the state while there is
// no window, InitWidget copies them onto a new widget, and SaveWidgetState takes an edit's text
// and selection back. Text outside the wide functions is CP949 bytes with CR LF breaks, whereas
// the widgets hold UTF-16 with one '\n', so offsets are converted on the way in and out.
// settingText_ is raised while code sets a widget's text, which keeps that change from counting as
// typing.
int CP949Bytes(const QString& s) { return int(FromQString(s).size()); }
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
    // csOpaque has to follow transparent_: Paint fills the ground only when the label is not
    // transparent, so a transparent one must not claim to cover what lies behind it.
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
    // The label does not own this control. It asks to be told when the control goes, so that
    // Notification can clear the pointer, and it withdraws the request made to the previous
    // control first.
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
    // Text that shows nothing would measure with no height; the added space gives an auto-sized
    // label the height of one line. A lone "&" counts as empty only while it is read as an
    // accelerator prefix.
    if ((Flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
    if (!showAccelChar_) Flags |= DT_NOPREFIX;
    Canvas->SetFont(Font());
    if (!Enabled()) {
        // Disabled text is drawn twice, a highlight one pixel down and right and then the shadow
        // colour over it, which looks engraved. Rect is moved back in between, so a caller that
        // measures gets the unshifted rectangle.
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
    // Indexed by the value of alignment_, so the order of the entries must stay that of
    // TAlignment: left, right, centre. AdjustBounds holds the same table.
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    unsigned flags = DT_EXPANDTABS | align[alignment_] | (wordWrap_ ? DT_WORDBREAK : 0u);
    if (layout_ != tlTop) {
        // Measured on a copy, because DT_CALCRECT overwrites the rectangle. In a label 40 pixels
        // high, 12 pixel text is moved down by 28 for the bottom layout and by 14 for the centred
        // one.
        TRect calc = r;
        DoDrawText(c, calc, flags | DT_CALCRECT);
        int h = calc.Height();
        if (layout_ == tlBottom) OffsetRect(r, 0, r.Height() - h);
        else OffsetRect(r, 0, (r.Height() - h) / 2);
    }
    DoDrawText(c, r, flags);
}

void TCustomLabel::AdjustBounds() {
    // Nothing is measured while the component loads, so bounds being read in are not replaced by a
    // size worked out from half-set properties.
    if (!autoSize_ || (ComponentState() & csLoading)) return;
    EnsureWidgetApplication();
    TRect r = ClientRect();
    // Without word wrap the text gets a width it will hardly reach, so the measured width is its
    // own. With word wrap the present width stays the limit and the height follows from it.
    if (!wordWrap_) r.Right = r.Left + 0x7FFF;
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DoDrawText(Canvas(), r, DT_EXPANDTABS | DT_CALCRECT | align[alignment_] |
                                (wordWrap_ ? DT_WORDBREAK : 0u));
    int x = Left();
    // Keeps the edge the text is aligned to in place. A right-aligned label at 100 with width 65
    // that shrinks to 45 moves to 120, so its right edge stays at 165; a centred one moves by half
    // the difference, to 110.
    if (alignment_ == taRightJustify) x += Width() - r.Right;
    else if (alignment_ == taCenter) x += (Width() - r.Right) / 2;
    SetBounds(x, Top(), r.Right, r.Bottom);
}

// ---- TCustomEdit ------------------------------------------------------------------------------
// What the edit's validator and the memo's widget need of the edit.
struct TEditWidgetLink {
    static bool Setting(const TCustomEdit* e) { return e->settingText_; }
    static AnsiString Conform(const TCustomEdit* e, const AnsiString& s) { return e->Conform(s); }
    static bool StopsAtTab(const TCustomEdit* e) { return e->InsertStopsAtTab(); }
    // Puts the selection kept while there was no window onto the new widget.
    static void RestoreSelection(TCustomEdit* e);
    // The window sets its text: no echo, then OnChange as for any change.
    static void SetWidgetText(TCustomEdit* e, const QString& q);
};

namespace {
// The window of an edit: a line edit, or a memo's text edit (plain or rich). Positions are
// character indexes into the widget's text, where a memo's line break is one '\n' (CR LF
// in Text).
class TEditWidget {
public:
    // qobject_cast gives null for a null pointer or another class, so at most one of the three is
    // set. Text, Selection and the other calls fall through to rich_ without a test, so callers
    // check operator bool first.
    explicit TEditWidget(QWidget* w)
        : line_(qobject_cast<QLineEdit*>(w)), plain_(qobject_cast<QPlainTextEdit*>(w)),
          rich_(qobject_cast<QTextEdit*>(w)) {}
    explicit operator bool() const { return line_ || plain_ || rich_; }
    QLineEdit* Line() const { return line_; }
    bool MultiLine() const { return plain_ || rich_; }

    QString Text() const {
        if (line_) return line_->text();
        return plain_ ? plain_->toPlainText() : rich_->toPlainText();
    }
    // The selection as [start, end), whichever side the cursor is on.
    void Selection(int& start, int& end) const {
        if (line_) {
            if (line_->hasSelectedText()) {
                start = line_->selectionStart();
                end = line_->selectionEnd();
            } else {
                start = end = line_->cursorPosition();
            }
            return;
        }
        QTextCursor c = Cursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
    // Selects [start, end) with the cursor at end; start == end only places the cursor.
    void Select(int start, int end) {
        if (line_) {
            if (end > start) line_->setSelection(start, end - start);
            else line_->setCursorPosition(start);
            return;
        }
        QTextCursor c = Cursor();
        // The document's count includes its closing paragraph separator, so the last place for a
        // cursor is one less. Both ends are clamped to it.
        const int last = std::max(0, c.document()->characterCount() - 1);
        c.setPosition(std::clamp(start, 0, last));
        // The first setPosition drops the anchor at start; KeepAnchor then moves only the cursor,
        // which leaves the selection between the two.
        c.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
        if (plain_) plain_->setTextCursor(c);
        else rich_->setTextCursor(c);
    }
    // Replaces the selection as a paste does (the edit's limits apply).
    void Insert(const QString& s) {
        // QLineEdit::insert validates its result, unlike setText as the controls call it under
        // settingText_, so TEditValidator cuts the new part here as it does for typing.
        if (line_) line_->insert(s);
        else if (plain_) plain_->insertPlainText(s);
        else rich_->insertPlainText(s);
    }
    void SelectAll() {
        if (line_) line_->selectAll();
        else if (plain_) plain_->selectAll();
        else rich_->selectAll();
    }
    void SetReadOnly(bool v) {
        if (line_) line_->setReadOnly(v);
        else if (plain_) plain_->setReadOnly(v);
        else rich_->setReadOnly(v);
    }
    void SetFramed(bool v) {
        if (line_) line_->setFrame(v);
        else if (QFrame* f = plain_ ? static_cast<QFrame*>(plain_) : rich_)
            f->setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame);
    }
    void Undo() {
        if (line_) line_->undo();
        else if (plain_) plain_->undo();
        else rich_->undo();
    }
    bool CanUndo() const {
        if (line_) return line_->isUndoAvailable();
        return (plain_ ? plain_->document() : rich_->document())->isUndoAvailable();
    }

private:
    QTextCursor Cursor() const { return plain_ ? plain_->textCursor() : rich_->textCursor(); }
    QLineEdit* line_;
    QPlainTextEdit* plain_;
    QTextEdit* rich_;
};

// CP949 bytes of the first chars of a widget's text; with crlf a '\n' stands for CR LF.
int ByteOffsetOfChar(const QString& s, int charIndex, bool crlf) {
    QString head = s.left(charIndex);
    // Two Hangul letters and a line break are 3 characters but 2 + 2 + 1 = 5 bytes, and 6 with the
    // CR that the widget does not hold.
    return CP949Bytes(head) + (crlf ? int(head.count(QChar('\n'))) : 0);
}

// The widget's character index of a byte offset into Text; an offset inside a double-byte
// character (or, with crlf, between CR and LF) moves past it.
int CharIndexOfByte(const AnsiString& s, int byteOffset, bool crlf) {
    int chars = 0;
    std::size_t i = 0;
    // In "a", CR LF, "b" with crlf set, offset 1 gives character 1, while offsets 2 and 3 both
    // give 2. A negative offset gives 0, and one past the end gives the number of characters.
    while (i < s.size() && int(i) < byteOffset) {
        if (crlf && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') i += 2;
        else i += cp949::CharLength(s, i);
        ++chars;
    }
    return chars;
}

// Text as a memo's widget holds it: one '\n' for every CR LF (or lone CR or LF).
QString WidgetLines(const AnsiString& s) {
    // CR LF has to go first: were the lone CRs replaced before it, each CR LF would end up as two
    // line breaks.
    return ToQString(StringReplace(StringReplace(s, "\r\n", "\n", rfReplaceAll), "\r", "\n", rfReplaceAll));
}

// The part of inserted text a one-line edit takes: up to its first line end, and with
// stopAtTab up to its first TAB.
QString FirstLineOf(const QString& s, bool stopAtTab) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == QChar('\r') || s[i] == QChar('\n') || (stopAtTab && s[i] == QChar('\t'))) return s.left(i);
    return s;
}

AnsiString FirstLineOf(const AnsiString& s, bool stopAtTab) {
    return s.substr(0, s.find_first_of(stopAtTab ? "\r\n\t" : "\r\n"));
}

}  // namespace

// Cuts the newly inserted part of s, not its end, so text that was there before survives a paste
// that is too long. With nothing to cut, s and pos stay as they are. False means that the
// unchanged head and tail alone exceed the limit; s is then left alone and the validator refuses
// the edit.
bool CutInsertedText(QString& s, int& pos, const QString& prev, bool stopAtTab, int maxBytes) {
    const bool cut = FirstLineOf(s, stopAtTab).size() < s.size();
    if (!cut && !(maxBytes > 0 && CP949Bytes(s) > maxBytes)) return true;
    // The inserted part: what lies between the text's unchanged head and tail.
    int pre = 0;
    while (pre < s.size() && pre < prev.size() && s[pre] == prev[pre]) ++pre;
    int suf = 0;
    // The tail may not reach into the head already matched, or a repeated letter would be counted
    // twice: from "aa" to "aaa" the head takes 2, the tail 0, and one "a" is the inserted part.
    while (suf < s.size() - pre && suf < prev.size() - pre && s[s.size() - 1 - suf] == prev[prev.size() - 1 - suf])
        ++suf;
    QString head = s.left(pre), tail = s.right(suf);
    QString ins = FirstLineOf(s.mid(pre, s.size() - pre - suf), stopAtTab);
    if (maxBytes > 0) {
        // Pasting "XYZ" into the middle of "abcd" with a limit of 6 gives the head "ab", the tail
        // "cd" and room for 6 - 2 - 2 = 2 bytes. "XYZ" is chopped to "XY", the text becomes
        // "abXYcd" and the cursor goes to 4.
        int room = maxBytes - CP949Bytes(head) - CP949Bytes(tail);
        if (room < 0) return false;
        while (!ins.isEmpty() && CP949Bytes(ins) > room) ins.chop(1);
    }
    s = head + ins + tail;
    pos = int(head.size() + ins.size());
    return true;
}

namespace {

// A line edit that lets its control draw over what it painted (WM_NCPAINT).
class TZvLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> OnPainted;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLineEdit::paintEvent(e);
        if (OnPainted) OnPainted();
    }
};

// The formatting rectangle as the line edit's text margins (never negative).
void ApplyFormatRect(QLineEdit* le, const TRect& r) {
    if (r.Right <= r.Left && r.Bottom <= r.Top) {
        le->setTextMargins(0, 0, 0, 0);
        return;
    }
    // Left and Top serve as margins as they stand, but Right and Bottom are coordinates: in a line
    // edit 121 wide, a Right of 100 leaves a margin of 21. The widget's size at the time of the
    // call counts.
    le->setTextMargins(std::max(0, r.Left), std::max(0, r.Top), std::max(0, le->width() - r.Right),
                       std::max(0, le->height() - r.Bottom));
}

class TEditValidator : public QValidator {
public:
    TEditValidator(TCustomEdit* edit, QObject* parent) : QValidator(parent), edit_(edit) {}
    // The text before the present edit, against which validate finds the inserted part. The
    // textChanged handler set up in CreateWidget refreshes it after each change.
    mutable QString prev;
    State validate(QString& input, int& pos) const override {
        // Text set by code passes whole: the length limit and the first line rule bind only what
        // is typed, pasted or inserted.
        if (!edit_ || TEditWidgetLink::Setting(edit_)) return Acceptable;
        QString s = input;
        if (edit_->CharCase() == ecUpperCase) s = s.toUpper();
        else if (edit_->CharCase() == ecLowerCase) s = s.toLower();
        // Applies the char case, the first line rule and the CP949 byte limit to what the
        // user types or pastes: the inserted part is cut to fit, as the Windows edit does.
        if (!CutInsertedText(s, pos, prev, TEditWidgetLink::StopsAtTab(edit_), edit_->MaxLength())) return Invalid;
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
    // The case is changed in Unicode, because the second byte of a CP949 character can have the
    // value of a Latin letter and a change byte by byte would turn it into another character.
    if (charCase_ == ecUpperCase) r = FromQString(ToQString(r).toUpper());
    else if (charCase_ == ecLowerCase) r = FromQString(ToQString(r).toLower());
    return r;
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    // Assigned, not added: a descendant calls this first and then sets or clears its own bits, as
    // TCustomMemo does.
    Params.Style = ES_AUTOHSCROLL | (passwordChar_ ? DWORD(ES_PASSWORD) : 0);
}

DWORD TCustomEdit::EditStyle() const {
    // With a window, the styles it was made with (SetPasswordChar keeps the password bit current).
    // Without one, CreateParams is asked what a window would get, so multi-line tests work before
    // there is one.
    if (Widget()) return windowStyle_;
    TCreateParams p;
    const_cast<TCustomEdit*>(this)->CreateParams(p);
    return p.Style;
}

QWidget* TCustomEdit::CreateMultiLineWidget(QWidget* ParentWidget) {
    // A memo makes its window here too: its styles are the window's.
    TCreateParams params;
    CreateParams(params);
    windowStyle_ = params.Style;
    auto* te = new QPlainTextEdit(ParentWidget);
    // The system's multi-line edit starts its first line at the top of its client area, a
    // pixel in from the left: not Qt's four pixels all round.
    te->document()->setDocumentMargin(1);
    // The last settled text, shared by the copies of the handler and kept alive by the connection.
    // The changed text is compared with it to find what was inserted.
    auto prev = std::make_shared<QString>();
    QObject::connect(te, &QPlainTextEdit::textChanged, te, [this, te, prev] {
        if (TEditWidgetLink::Setting(this)) {
            *prev = te->toPlainText();
            return;
        }
        // A plain text edit has no validator, so the text has already changed when this runs; an
        // excess is taken out again by writing the cut text back.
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
            // setPlainText raises textChanged again. The flag makes that nested call merely record
            // the text, so the user's one edit is reported once, below. The write also loses the
            // caret, which is then placed behind the inserted part.
            settingText_ = true;
            te->setPlainText(s);
            QTextCursor c = te->textCursor();
            c.setPosition(int(head.size() + ins.size()));
            te->setTextCursor(c);
            settingText_ = false;
            *prev = s;
            // Nothing of the insertion fitted, so the text is what it was: no modified_ and no
            // OnChange.
            if (s == before) return;
        }
        *prev = s;
        WidgetTextEdited();
    });
    return te;
}

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget) {
    TCreateParams params;
    CreateParams(params);
    windowStyle_ = params.Style;
    // A descendant of the plain edit that adds ES_MULTILINE in CreateParams gets a text edit,
    // which InitWidget then sets up in a branch of its own.
    if (params.Style & ES_MULTILINE) return CreateMultiLineWidget(ParentWidget);
    auto* le = new TZvLineEdit(ParentWidget);
    le->OnPainted = [this, le] {
        RunGuarded(this, [this, le] {
            QPainter p(le);
            NonClientPaint(&p);
        });
    };
    auto* v = new TEditValidator(this, le);
    le->setValidator(v);
    QObject::connect(le, &QLineEdit::textChanged, le, [this, v](const QString& t) {
        // Recorded before the settingText_ test, so text set by code becomes the base of
        // comparison for the next key too.
        v->prev = t;
        if (settingText_) return;
        WidgetTextEdited();
    });
    return le;
}

void TEditWidgetLink::RestoreSelection(TCustomEdit* e) {
    TEditWidget ew(e->Widget());
    if (!ew) return;
    const bool crlf = ew.MultiLine();
    // The kept offsets count bytes of text_, so this runs only after InitWidget has given the
    // widget that same text.
    int start = CharIndexOfByte(e->text_, e->selStart_, crlf);
    int end = CharIndexOfByte(e->text_, e->selStart_ + e->selLength_, crlf);
    ew.Select(start, end);
}

void TCustomEdit::InitWidget() {
    TWinControl::InitWidget();
    // Only for an edit made multi-line by its styles; a memo sets its widget up in its own
    // InitWidget.
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget()); te && !dynamic_cast<TCustomMemo*>(this)) {
        settingText_ = true;
        te->setPlainText(WidgetLines(text_));
        settingText_ = false;
        te->setReadOnly(readOnly_);
        te->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
        te->setLineWrapMode((windowStyle_ & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        te->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        te->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTextOption o = te->document()->defaultTextOption();
        o.setAlignment((windowStyle_ & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
        te->document()->setDefaultTextOption(o);
        TEditWidgetLink::RestoreSelection(this);
        return;
    }
    QLineEdit* le = TEditWidget(Widget()).Line();
    if (!le) return;
    le->setAlignment(((windowStyle_ & ES_RIGHT)    ? Qt::AlignRight
                      : (windowStyle_ & ES_CENTER) ? Qt::AlignHCenter
                                                   : Qt::AlignLeft) |
                     Qt::AlignVCenter);
    settingText_ = true;
    le->setText(ToQString(text_));
    if (auto* v = dynamic_cast<TEditValidator*>(const_cast<QValidator*>(le->validator())))
        v->prev = le->text();
    settingText_ = false;
    le->setReadOnly(readOnly_);
    le->setProperty(PasswordCharProperty, int(Byte(passwordChar_)));
    le->setEchoMode(passwordChar_ || (windowStyle_ & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    le->setFrame(borderStyle_ != bsNone);
    ApplyFormatRect(le, formatRect_);
    TEditWidgetLink::RestoreSelection(this);
}

void TCustomEdit::SaveWidgetState() {
    TEditWidget ew(Widget());
    if (!ew) return;
    // Reads the widget while it still exists. Typing does not update text_, so without this step
    // the field would still hold the last text set by code.
    text_ = GetText();
    const QString t = ew.Text();
    int start = 0, end = 0;
    ew.Selection(start, end);
    selStart_ = ByteOffsetOfChar(t, start, ew.MultiLine());
    selLength_ = ByteOffsetOfChar(t, end, ew.MultiLine()) - selStart_;
}

AnsiString TCustomEdit::GetText() const {
    // While there is a widget, its text is the valid one; text_ answers only when there is none,
    // or one that is neither a line edit nor a plain text edit.
    if (QLineEdit* le = TEditWidget(Widget()).Line()) return FromQString(le->text());
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget()))
        return StringReplace(FromQString(te->toPlainText()), "\n", "\r\n", rfReplaceAll);
    return text_;
}

void TCustomEdit::SetText(const AnsiString& s) {
    // Setting the same text again does nothing at all: no OnChange, and modified_ and the caret
    // stay as they are.
    if (s == GetText()) return;
    AnsiString v = Conform(s);
    if (QLineEdit* le = TEditWidget(Widget()).Line()) {
        settingText_ = true;
        le->setText(ToQString(v));
        settingText_ = false;
        text_ = v;
    } else if (auto* te = qobject_cast<QPlainTextEdit*>(Widget())) {
        settingText_ = true;
        te->setPlainText(WidgetLines(v));
        settingText_ = false;
        text_ = v;
    } else {
        text_ = v;
        selStart_ = selLength_ = 0;
    }
    // Text from code is not the user's edit. Methods that act as typing, such as TypeFromCode, set
    // the flag again after their change.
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

// Zero means no limit, and a negative number becomes zero. The text already held is not cut here;
// the limit acts on later insertions.
void TCustomEdit::SetMaxLength(int v) { maxLength_ = v < 0 ? 0 : v; }

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (TEditWidget ew(Widget()); ew) ew.SetReadOnly(v);
}

void TCustomEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    // The window hides its characters at once (EM_SETPASSWORDCHAR needs no new window).
    if (c) windowStyle_ |= ES_PASSWORD;
    else windowStyle_ &= ~DWORD(ES_PASSWORD);
    if (QLineEdit* le = TEditWidget(Widget()).Line()) {
        le->setProperty(PasswordCharProperty, int(Byte(c)));
        // The echo character is taken when the mode changes.
        le->setEchoMode(QLineEdit::Normal);
        if (c) le->setEchoMode(QLineEdit::Password);
    }
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    // Going back to ecNormal leaves the text alone, since the case it had before is not kept
    // anywhere.
    if (c != ecNormal) {
        AnsiString t = GetText();
        AnsiString conformed = Conform(t);
        if (conformed != t) SetText(conformed);
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    if (TEditWidget ew(Widget()); ew) ew.SetFramed(b != bsNone);
}

int TCustomEdit::SelStart() const {
    TEditWidget ew(Widget());
    if (!ew) return selStart_;
    int start = 0, end = 0;
    ew.Selection(start, end);
    return ByteOffsetOfChar(ew.Text(), start, ew.MultiLine());
}

void TCustomEdit::SetSelStart(int v) {
    TEditWidget ew(Widget());
    if (!ew) {
        // Setting the start drops the selection, with a window or without, so a caller sets the
        // start first and the length second, as EM_SETSEL does.
        selStart_ = std::clamp(v, 0, int(text_.size()));
        selLength_ = 0;
        return;
    }
    int at = CharIndexOfByte(GetText(), std::max(0, v), ew.MultiLine());
    ew.Select(at, at);
}

int TCustomEdit::SelLength() const {
    TEditWidget ew(Widget());
    if (!ew) return selLength_;
    int start = 0, end = 0;
    ew.Selection(start, end);
    const QString t = ew.Text();
    // A difference of two byte offsets, so a selected line break in a memo counts as 2 and a
    // Hangul letter as 2.
    return ByteOffsetOfChar(t, end, ew.MultiLine()) - ByteOffsetOfChar(t, start, ew.MultiLine());
}

void TCustomEdit::SetSelLength(int v) {
    TEditWidget ew(Widget());
    if (!ew) {
        selLength_ = std::clamp(v, 0, int(text_.size()) - selStart_);
        return;
    }
    int start = 0, end = 0;
    ew.Selection(start, end);
    const int startByte = ByteOffsetOfChar(ew.Text(), start, ew.MultiLine());
    // The start stays and the end is looked up from it. An end inside a double-byte character
    // takes in the whole character: from 0, a length of 2 over "a" and a Hangul letter selects all
    // 3 bytes.
    ew.Select(start, CharIndexOfByte(GetText(), startByte + std::max(0, v), ew.MultiLine()));
}

AnsiString TCustomEdit::SelText() const {
    TEditWidget ew(Widget());
    if (!ew) return text_.substr(std::size_t(selStart_), std::size_t(selLength_));
    int start = 0, end = 0;
    ew.Selection(start, end);
    AnsiString s = FromQString(ew.Text().mid(start, end - start));
    return ew.MultiLine() ? StringReplace(s, "\n", "\r\n", rfReplaceAll) : s;
}

void TCustomEdit::SetSelText(const AnsiString& s) {
    if (TEditWidget ew(Widget()); ew) {
        // With a window the text goes in as a paste does, so the widget's limits apply and its
        // change signal reports the edit through WidgetTextEdited.
        ew.Insert(ew.MultiLine() ? WidgetLines(s) : ToQString(s));
        return;
    }
    AnsiString t = text_;
    t.replace(std::size_t(selStart_), std::size_t(selLength_), s);
    // Worked out now and stored after SetText, which resets the selection to 0 when there is no
    // window. The caret ends up behind the inserted text.
    int pos = selStart_ + int(s.size());
    SetText(t);
    selStart_ = pos;
    selLength_ = 0;
}

void TCustomEdit::SelectAll() {
    if (TEditWidget ew(Widget()); ew) {
        ew.SelectAll();
        return;
    }
    selStart_ = 0;
    selLength_ = int(text_.size());
}

void TCustomEdit::ClearSelection() { SetSelText(AnsiString()); }
void TCustomEdit::Clear() { SetText(AnsiString()); }

void TCustomEdit::CopyToClipboard() {
    AnsiString s = SelText();
    // Masked text does not reach the clipboard, and an empty selection leaves there what it holds.
    if (!s.empty() && !passwordChar_) Clipboard()->SetAsText(s);
}

void TCustomEdit::CutToClipboard() {
    if (readOnly_) return;
    CopyToClipboard();
    ClearSelection();
}

AnsiString TCustomEdit::InsertedPart(const AnsiString& s) const {
    return EditStyle() & ES_MULTILINE ? s : FirstLineOf(s, InsertStopsAtTab());
}

void TCustomEdit::PasteFromClipboard() {
    if (readOnly_) return;
    SetSelText(InsertedPart(Clipboard()->AsText()));
}

void TCustomEdit::Undo() {
    if (TEditWidget ew(Widget()); ew) ew.Undo();
}

bool TCustomEdit::CanUndo() const {
    TEditWidget ew(Widget());
    return ew && ew.CanUndo();
}

void TCustomEdit::KeyPress(char& Key) { TWinControl::KeyPress(Key); }

int TCustomEdit::LineFromChar(int Offset) const {
    const AnsiString t = GetText();
    if (Offset < 0) Offset = SelStart();
    Offset = std::min(Offset, int(t.size()));
    int line = 0;
    for (int i = 0; i + 1 < int(t.size()) && i + 1 < Offset; ++i)
        if (t[std::size_t(i)] == '\r' && t[std::size_t(i) + 1] == '\n') ++line;
    return line;
}

// An empty text has one line, and a text that ends in a line break has an empty last line: "a" and
// CR LF count as 2.
int TCustomEdit::LineCount() const { return LineFromChar(int(GetText().size())) + 1; }

int TCustomEdit::CharFromPos(TPoint P) const {
    if (QLineEdit* le = TEditWidget(Widget()).Line())
        return ByteOffsetOfChar(le->text(), le->cursorPositionAt(QPoint(P.X, P.Y)), false);
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget()))
        return ByteOffsetOfChar(te->toPlainText(), te->cursorForPosition(QPoint(P.X, P.Y)).position(), true);
    // No window: the first line measured in the edit's font, from a margin of 2 pixels.
    TBitmap measure;
    measure.Canvas()->SetFont(Font());
    const AnsiString t = GetText();
    int x = 2;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '\r') return int(i);
        const std::size_t n = cp949::CharLength(t, i);
        const int w = measure.Canvas()->TextWidth(t.substr(i, n));
        // The middle of a character decides: with letters 8 pixels wide, the first spans 2 to 10,
        // so X = 5 gives offset 0 and X = 6 gives 1. Both bytes of a double-byte character are
        // measured together, so the answer is not inside one.
        if (P.X < x + w / 2) return int(i);
        x += w;
        i += n;
    }
    return int(t.size());
}

namespace {
// Whether a message came from code (Perform) rather than from a Qt event of the widget.
bool SentFromCode(const TMessage& m) {
    // Deliveries can nest, so the frames are searched from the innermost outwards for the one that
    // carries this very message. Its event is set when a Qt event caused it.
    for (TDeliveryFrame* f = CurrentDelivery(); f; f = f->prev)
        if (f->message == &m) return !f->event;
    return true;
}
}  // namespace

// Carries out one typed byte sent by code: a backspace, a line break or a character. A double-byte
// character comes as two messages, so its lead byte waits in pendingLead_ until the next call
// joins the two. A backspace, a line break or a read-only edit drops the waiting byte.
void TCustomEdit::TypeFromCode(Byte Ch) {
    if (readOnly_) {
        pendingLead_ = 0;
        return;
    }
    const AnsiString t = GetText();
    if (Ch == 0x08) {
        pendingLead_ = 0;
        if (SelLength() == 0) {
            const int at = SelStart();
            if (at <= 0) return;
            // The byte before the caret may be the second half of a character; stepping back to
            // the character's start makes the backspace take both bytes.
            const int from = int(cp949::CharStart(t, std::size_t(at - 1)));
            SetSelStart(from);
            SetSelLength(at - from);
        }
        SetSelText(AnsiString());
        modified_ = true;
        return;
    }
    const DWORD style = EditStyle();
    // Enter breaks the line where the edit wants returns; Ctrl+Enter's line feed always.
    if ((style & ES_MULTILINE) && ((Ch == '\r' && (style & ES_WANTRETURN)) || Ch == '\n')) {
        pendingLead_ = 0;
        // A break costs two bytes, CR and LF: with 9 of 10 bytes used and nothing selected, 9 + 2
        // is over the limit and the key is ignored.
        if (maxLength_ > 0 && int(t.size()) - SelLength() + 2 > maxLength_) return;
        SetSelText("\r\n");
        modified_ = true;
        return;
    }
    if (Ch < 0x20 || Ch == 0x7F) return;
    AnsiString piece;
    if (pendingLead_) {
        piece = AnsiString{pendingLead_, char(Ch)};
        pendingLead_ = 0;
    } else if (cp949::IsLeadByte(Ch)) {
        pendingLead_ = char(Ch);
        return;
    } else {
        piece = AnsiString(1, char(Ch));
    }
    // The selected bytes are about to be replaced and do not count: a full edit of 10 bytes with 2
    // selected takes a Hangul letter, as 10 - 2 + 2 = 10. A character that does not fit is refused
    // whole.
    if (maxLength_ > 0 && int(t.size()) - SelLength() + int(piece.size()) > maxLength_) return;
    SetSelText(piece);
    // Set last, because without a window SetSelText goes through SetText, which clears the flag.
    modified_ = true;
}

// The counterpart of TypeFromCode for wide windows, one UTF-16 unit at a time, working on the
// widget directly so that characters outside CP949 survive. A high surrogate waits in pendingHigh_
// for its low half; any other unit makes it forgotten.
void TCustomEdit::TypeWideFromCode(char16_t Ch) {
    TEditWidget ew(Widget());
    if (!ew || readOnly_) {
        pendingHigh_ = 0;
        return;
    }
    if (QChar::isHighSurrogate(Ch)) {
        pendingHigh_ = Ch;
        return;
    }
    QString piece;
    if (QChar::isLowSurrogate(Ch)) {
        // Half a pair is no character: a low half without its high half is dropped.
        if (!pendingHigh_) return;
        piece = QString(QChar(pendingHigh_)) + QChar(Ch);
        pendingHigh_ = 0;
    } else {
        pendingHigh_ = 0;
        const DWORD style = EditStyle();
        if (Ch == 0x08) {
            int start = 0, end = 0;
            ew.Selection(start, end);
            if (start == end) {
                if (start == 0) return;
                const QString t = ew.Text();
                start = end - 1;
                // A character outside the basic plane takes two units, and the backspace has to
                // remove both.
                if (start > 0 && t[start].isLowSurrogate() && t[start - 1].isHighSurrogate()) --start;
                ew.Select(start, end);
            }
            // Inserting nothing replaces the selection with nothing: either what the user had
            // selected or the character just selected above.
            ew.Insert(QString());
            modified_ = true;
            return;
        }
        if ((style & ES_MULTILINE) && ((Ch == '\r' && (style & ES_WANTRETURN)) || Ch == '\n')) piece = QStringLiteral("\n");
        else if (Ch < 0x20 || Ch == 0x7F) return;
        else piece = QString(QChar(Ch));
    }
    ew.Insert(piece);
    modified_ = true;
}

void TCustomEdit::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CHAR:
        // Only characters sent by code are typed here. Those from a Qt event go on to the
        // inherited handler, apart from the line feed in a multi-line edit dealt with below.
        if (SentFromCode(Message) && IsWideWindow(this)) {
            TypeWideFromCode(char16_t(Message.WParam & 0xFFFF));
            return;
        }
        // The text widget would take a line feed for nothing: the edit breaks the line itself.
        if (SentFromCode(Message) || (Message.WParam == '\n' && (EditStyle() & ES_MULTILINE))) {
            TypeFromCode(Byte(Message.WParam));
            return;
        }
        break;
    case EM_SETSEL: {
        const int len = int(GetText().size());
        int a = int(Message.WParam), b = int(Message.LParam);
        // A negative start takes the selection away and puts the caret at the end of the text.
        if (a < 0) {
            SetSelStart(len);
            return;
        }
        // A negative end means the end of the text, so 0 and -1 select everything. Ends given the
        // wrong way round are swapped: 7 and 3 select from 3 with a length of 4.
        if (b < 0 || b > len) b = len;
        if (a > len) a = len;
        if (b < a) std::swap(a, b);
        SetSelStart(a);
        SetSelLength(b - a);
        return;
    }
    case EM_GETSEL: {
        const int a = SelStart(), b = a + SelLength();
        // The start goes into the low word and the end into the high one: 3 and 5 give 5 * 65536 +
        // 3 = 327683.
        Message.Result = LRESULT((b << 16) | (a & 0xFFFF));
        return;
    }
    case EM_SETPASSWORDCHAR: SetPasswordChar(char(Message.WParam)); return;
    case EM_CHARFROMPOS: {
        // The coordinates are signed 16-bit halves; without the cast a point just left of the edit
        // would read as one far to the right.
        const int at = CharFromPos(TPoint{Smallint(LoWord(std::uintptr_t(Message.LParam))),
                                          Smallint(HiWord(std::uintptr_t(Message.LParam)))});
        Message.Result = LRESULT((LineFromChar(at) << 16) | (at & 0xFFFF));
        return;
    }
    case EM_LINEFROMCHAR: Message.Result = LineFromChar(int(Message.WParam)); return;
    case EM_GETLINECOUNT: Message.Result = LineCount(); return;
    case EM_SETRECTNP:
        // Kept even without a window, since InitWidget applies it to a new line edit. A null
        // pointer keeps the previous rectangle.
        if (Message.LParam) formatRect_ = *reinterpret_cast<const TRect*>(Message.LParam);
        if (QLineEdit* le = TEditWidget(Widget()).Line()) ApplyFormatRect(le, formatRect_);
        return;
    case EM_REPLACESEL: {
        // As typing would replace the selection; UTF-16 through the wide API.
        if (!Message.LParam) return;
        if (IsWideMessage(Message)) {
            const WideString w(reinterpret_cast<const char16_t*>(Message.LParam));
            // The widget can hold characters that CP949 lacks, so wide text goes to it
            // unconverted; text_ holds CP949 bytes, so without a widget the text is converted
            // first.
            if (TEditWidget(Widget())) ReplaceSelW(this, w);
            else SetSelText(cp949::FromWide(w));
        } else {
            SetSelText(AnsiString(reinterpret_cast<const char*>(Message.LParam)));
        }
        return;
    }
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_PASTE:
        if (SentFromCode(Message)) {
            PasteFromClipboard();
            return;
        }
        break;
    default: break;
    }
    TWinControl::DefaultHandler(Message);
}

// When the focus comes with the left button down, the click is about to place the caret, so the
// text is not selected.
void TCustomEdit::DoEnter() {
    // A memo keeps its caret where it was; a single-line edit selects its text.
    if (autoSelect_ && !ControlState().Contains(csLButtonDown) && !TEditWidget(Widget()).MultiLine())
        SelectAll();
    TWinControl::DoEnter();
}

bool TCustomEdit::WantsKey(Word Key, TShiftState Shift) const {
    switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    case VK_RETURN:
        // The same rule as in TypeFromCode: Enter belongs to a multi-line edit that wants returns,
        // and Ctrl+Enter to any multi-line edit. Otherwise the inherited answer decides.
        if ((EditStyle() & ES_MULTILINE) && ((EditStyle() & ES_WANTRETURN) || Shift.Contains(ssCtrl))) return true;
        return TWinControl::WantsKey(Key, Shift);
    default: return TWinControl::WantsKey(Key, Shift);
    }
}

// ---- Wide windows ---------------------------------------------------------------------------
namespace {
constexpr const char* WideWindowProperty = "zvWideWindow";

// A memo's widget holds '\n' where its text has CR LF: positions move by one per break.
int WideOffsetOfChar(const QString& s, int charIndex, bool crlf) {
    // In "ab", '\n', "c" the character index 3 is the wide offset 4, because the break before it
    // counts twice.
    return charIndex + (crlf ? int(s.left(charIndex).count(QChar('\n'))) : 0);
}

int CharOfWideOffset(const QString& s, int offset, bool crlf) {
    if (!crlf) return std::clamp(offset, 0, int(s.size()));
    int chars = 0;
    // An offset between CR and LF lands behind the break: in "ab", '\n', "c" the offsets 3 and 4
    // both give index 3.
    for (int o = 0; chars < s.size() && o < offset; ++chars) o += s[chars] == QChar('\n') ? 2 : 1;
    return chars;
}

QString WidgetTextOfWide(const WideString& w, bool multiLine) {
    QString q = ToQString(w);
    if (multiLine) q.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    return q;
}
}  // namespace

void SetWideWindow(TWinControl* Control) {
    // The mark is a property of the widget, not of the control, so it goes with the window and has
    // to be set again on a new one.
    if (QWidget* w = Control ? Control->Widget() : nullptr) w->setProperty(WideWindowProperty, true);
}

bool IsWideWindow(const TWinControl* Control) {
    QWidget* w = Control ? Control->Widget() : nullptr;
    return w && w->property(WideWindowProperty).toBool();
}

namespace {
// The widget holding a control's editable text: an edit's window, or a combo box's field.
QWidget* TextWidgetOf(TWinControl* Control) {
    if (auto* cb = dynamic_cast<TCustomComboBox*>(Control)) return ComboLineEdit(cb);
    return Control ? Control->Widget() : nullptr;
}
}  // namespace

WideString GetWindowTextW(TWinControl* Control) {
    if (auto* cb = dynamic_cast<TCustomComboBox*>(Control)) return ComboWindowTextW(cb);
    TEditWidget ew(Control ? Control->Widget() : nullptr);
    if (!ew) return WideString();
    QString t = ew.Text();
    if (ew.MultiLine()) t.replace(QChar('\n'), QStringLiteral("\r\n"));
    return t.toStdU16String();
}

void SetWindowTextW(TWinControl* Control, const WideString& Text) {
    if (auto* cb = dynamic_cast<TCustomComboBox*>(Control)) {
        SetComboWindowTextW(cb, Text);
        return;
    }
    auto* e = dynamic_cast<TCustomEdit*>(Control);
    TEditWidget ew(Control ? Control->Widget() : nullptr);
    if (!e || !ew) return;
    const QString q = WidgetTextOfWide(Text, ew.MultiLine());
    TEditWidgetLink::SetWidgetText(e, q);
}

void TEditWidgetLink::SetWidgetText(TCustomEdit* e, const QString& q) {
    e->settingText_ = true;
    if (QLineEdit* le = TEditWidget(e->Widget()).Line()) {
        le->setText(q);
        if (auto* v = dynamic_cast<TEditValidator*>(const_cast<QValidator*>(le->validator()))) v->prev = le->text();
    } else if (auto* te = qobject_cast<QPlainTextEdit*>(e->Widget())) {
        te->setPlainText(q);
    }
    e->settingText_ = false;
    // Read back from the widget, so text_ is the CP949 form with CR LF while the widget keeps the
    // full Unicode text. Unlike SetText, this does not compare first: OnChange is raised for an
    // equal text too.
    e->text_ = e->GetText();
    e->modified_ = false;
    e->Change();
}

void GetSelW(TWinControl* Control, int& Start, int& End) {
    Start = End = 0;
    TEditWidget ew(TextWidgetOf(Control));
    if (!ew) return;
    int a = 0, b = 0;
    ew.Selection(a, b);
    const QString t = ew.Text();
    Start = WideOffsetOfChar(t, a, ew.MultiLine());
    End = WideOffsetOfChar(t, b, ew.MultiLine());
}

void SetSelW(TWinControl* Control, int Start, int End) {
    TEditWidget ew(TextWidgetOf(Control));
    if (!ew) return;
    const QString t = ew.Text();
    ew.Select(CharOfWideOffset(t, Start, ew.MultiLine()), CharOfWideOffset(t, End, ew.MultiLine()));
}

void ReplaceSelW(TWinControl* Control, const WideString& Text) {
    TEditWidget ew(TextWidgetOf(Control));
    if (!ew) return;
    ew.Insert(WidgetTextOfWide(Text, ew.MultiLine()));
}

// ---- TCustomMemo ------------------------------------------------------------------------------
class TMemoStrings : public TStrings {
public:
    // A view of the memo's text as lines, with no store of its own. Reading a line or the count
    // splits the whole text anew, and a change joins the lines again and hands them to the memo's
    // SetText, which raises OnChange. A loop over many lines is therefore better run on a copy.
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
        // An index equal to the count is allowed here and appends.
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
            // A break ends a line and does not start one: "a" and CR LF give one line here, though
            // LineCount says 2. Two breaks in a row give an empty line between them.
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
            // Breaks stand between the lines, with none after the last.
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

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | ES_WANTRETURN;
    // The base asks for sideways scrolling, which is the opposite of wrapping, so a wrapping memo
    // takes that bit out again.
    if (wordWrap_) Params.Style &= ~DWORD(ES_AUTOHSCROLL);
}

QWidget* TCustomMemo::CreateWidget(QWidget* ParentWidget) { return CreateMultiLineWidget(ParentWidget); }

void TCustomMemo::InitWidget() {
    // Skips TCustomEdit's InitWidget on purpose: wrapping and scroll bars come from the memo's own
    // fields here, not from the style bits. The cast below relies on CreateWidget having made a
    // plain text edit, so a descendant with another widget needs its own InitWidget.
    TWinControl::InitWidget();
    auto* te = static_cast<QPlainTextEdit*>(Widget());
    settingText_ = true;
    te->setPlainText(WidgetLines(text_));
    settingText_ = false;
    te->setReadOnly(ReadOnly());
    te->setFrameShape(BorderStyle() == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    te->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    bool h = memoScrollBars_ == ssHorizontal || memoScrollBars_ == ssBoth;
    bool v = memoScrollBars_ == ssVertical || memoScrollBars_ == ssBoth;
    te->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    te->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    TEditWidgetLink::RestoreSelection(this);
}

void TCustomMemo::SaveWidgetState() { TCustomEdit::SaveWidgetState(); }

AnsiString TCustomMemo::GetText() const {
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget()))
        return StringReplace(FromQString(te->toPlainText()), "\n", "\r\n", rfReplaceAll);
    return text_;
}

void TCustomMemo::SetText(const AnsiString& s) {
    if (s == GetText()) return;
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget())) {
        settingText_ = true;
        te->setPlainText(WidgetLines(s));
        settingText_ = false;
    }
    text_ = s;
    Change();
}

void TCustomMemo::SetScrollBars(TScrollStyle s) {
    memoScrollBars_ = s;
    // The scroll bar policies are set in InitWidget, so an existing window is made anew to take
    // them; without one the field is enough.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    if (auto* te = qobject_cast<QPlainTextEdit*>(Widget()))
        te->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TCustomMemo::WantsKey(Word Key, TShiftState Shift) const {
    // Ctrl+Enter breaks the line even where Enter belongs to the dialog.
    if (Key == VK_RETURN) return WantReturns || Shift.Contains(ssCtrl);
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
    ApplyBackground();
}

void TButtonControl::ColorChanged() {
    TWinControl::ColorChanged();
    ApplyBackground();
}

void TButtonControl::ApplyBackground() {
    QWidget* w = Widget();
    // Called on colour changes too, when there may be no window yet; InitWidget calls it again
    // once there is one. Only controls that set opaque_, the check box and the radio button, get a
    // filled ground.
    if (!w || !opaque_) return;
    QPalette pal = w->palette();
    // A button's ground is its background role (Button), not Window.
    pal.setColor(w->backgroundRole(), ToQColor(Color()));
    // A check box's or radio button's well is the window colour whatever the control's colour:
    // in the control's grey it would look disabled.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) pal.setColor(QPalette::Base, ToQColor(clWindow));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void TButtonControl::TextChanged() {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(ToQString(Caption()));
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

QWidget* TButton::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QPushButton(ParentWidget);
    // Qt would otherwise let Enter press a focused or nearby button in a dialog by itself; here
    // Dispatch decides that from default_ and the focus.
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
    // Watches whether this button is freed while the form takes the modal result; nothing of the
    // button may be touched after that. The result is set before the inherited Click, so what that
    // runs can still change it.
    TDeliveryScope guard(this);
    if (modalResult_ != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    if (guard.Freed()) return;
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
    // The form's Enter and Escape arrive as this message. With no shift key held, Enter clicks the
    // default or the focused button and Escape the cancel button, and a result of 1 reports the
    // key as used. The message ends here either way.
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
    opaque_ = true;
    SetBounds(0, 0, 97, 17);
}

QWidget* TCustomCheckBox::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QCheckBox(ParentWidget);
    // The clicked signal comes from the user's click and not from setCheckState, so SetState does
    // not come back through here. Qt has already moved the box to its next state, which is copied
    // before Toggle raises Click.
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

// Nothing to save: the clicked handler and SetState keep state_ current.
void TCustomCheckBox::SaveWidgetState() {}

TCheckBoxState TCustomCheckBox::State() const { return state_; }

void TCustomCheckBox::SetState(TCheckBoxState s) {
    // A change by code raises Click just as the user's does; this test keeps an unchanged state
    // from raising it.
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
    opaque_ = true;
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
            // SetChecked returns at once for an equal value. Clearing the field first makes a
            // click on a button already checked run through and raise Click as well.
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
    // Unchecking stops here, without Click. This also ends the recursion: the button being checked
    // calls SetChecked(false) on its siblings, and those calls go no further.
    if (!v) return;
    // The group is made of the radio buttons placed directly in the same parent; checked_ is
    // already set, so the siblings are cleared after this button is on.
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
    SetClickFocus(false);  // as a panel: a click on it leaves the focus where it is
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
    TCustomControl::AdjustClientRect(Rect);
    EnsureWidgetApplication();
    int h = const_cast<TCustomGroupBox*>(this)->Canvas()->TextHeight("0");
    // Children start below the caption: a text height of 13 moves the top down by 13, and the
    // inflation by -1 then takes one pixel off each side, which gives 14.
    Rect.Top += h;
    InflateRect(Rect, -1, -1);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    int h = c->TextHeight("0");
    // The top line of the frame runs through the middle of the caption: a text height of 13 puts
    // it at 13 / 2 - 1 = 5.
    TRect r{0, h / 2 - 1, Width(), Height()};
    DrawEdge(c, &r, EDGE_ETCHED, BF_RECT);
    AnsiString text = Text();
    if (!text.empty()) {
        TRect tr{8, 0, 0, h};
        // Measures the caption first, as the rectangle starts with no width. The text is then
        // drawn over the frame on a solid ground in the box's colour, which leaves a gap in the
        // line behind it.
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
