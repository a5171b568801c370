/*
 * Runs a single-line text edit that measures, scrolls and paints its own text. Typing, pasting and
 * committed input method text go through InsertText, which records the step in the undo stack,
 * stores the new text with SetText and then places the caret. Text positions count UTF-16 units
 * from 0 and stay off the middle of a surrogate pair, while firstVisibleChar_ and the undo
 * positions count from 1. The selection is selectionBase_ plus a signed selectionExtent_, and the
 * extent must be zeroed before SetCaretPosition when only a caret is to remain.
 */
#include "skin/ZoEdit.h"

#include <algorithm>

#include "platform/controls/Caret.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Ime.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoOptions.h"
#include "skin/ZoThemes.h"

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// The units of the character at s[i]: a surrogate pair is one character.
std::size_t CharUnits(const WideString& s, std::size_t i) {
    return IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1;
}

// Only Shift, Alt and Ctrl are compared, so a mouse button held down does not matter, while
// Ctrl+Alt, which some keyboards use to type characters, is not taken for a shortcut.
bool CtrlAlone(TShiftState s) { return (s * TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssCtrl}; }
bool ShiftAlone(TShiftState s) { return (s * TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssShift}; }

// The context menu's items: caption and handler, in order.
struct TMenuEntry {
    // A caption of "-" goes with a null handler: BuildPopupMenu gives such an item no OnClick.
    const char16_t* caption;
    void (TZoCustomEdit::*handler)(TObject*);
};
const TMenuEntry kMenu[] = {
    {u"Undo", &TZoCustomEdit::DoUndo},   {u"-", nullptr},
    {u"Cut", &TZoCustomEdit::DoCut},     {u"Copy", &TZoCustomEdit::DoCopy},
    {u"Paste", &TZoCustomEdit::DoPaste}, {u"Delete", &TZoCustomEdit::DoDelete},
    {u"-", nullptr},                     {u"Select All", &TZoCustomEdit::DoSelectAll},
};
// Indexes into kMenu and, because BuildPopupMenu adds the items in the same order, into menuItems_
// too. The dividers at 1 and 6 are counted, so moving an entry in kMenu means changing these
// numbers.
enum { kUndo = 0, kCut = 2, kCopy = 3, kPaste = 4, kDelete = 5, kSelectAll = 7 };

WideString ClipboardWideText() {
    // Unicode text is preferred because code page 949 cannot hold every character; the narrow text
    // is read only when the clipboard offers no Unicode.
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) return UnicodeTextOf(GetClipboardData(CF_UNICODETEXT));
    return cp949::ToWide(Clipboard()->AsText());
}
}  // namespace

// ---- Undo history ---------------------------------------------------------------------------
TEditActionStack::TEditActionStack(TZoCustomEdit* Edit) : edit_(Edit) {}
TEditActionStack::~TEditActionStack() = default;

// Successive single deletions grow into one step. With "abc" and the caret at the end, Backspace
// records "c" at 3, then "b" at 2 turns the step into "bc" at 2, so a single undo brings both
// back. The text itself is not touched here; the caller changes it afterwards.
void TEditActionStack::FragmentDeleted(int Position, const WideString& Fragment) {
    if (Fragment.empty()) return;
    if (TEditAction* top = actions_.empty() ? nullptr : actions_.back().get();
        top && top->ActionType == atDelete && top->Position - Position >= 0 &&
        top->Position - Position <= int(Fragment.size()) + 1) {
        if (Position <= 0) return;
        // Backspace deletes in front of what was deleted, Delete behind it.
        if (Position < top->Position) top->Fragment = Fragment + top->Fragment;
        else top->Fragment += Fragment;
        top->Position = Position;
        return;
    }
    auto a = std::make_unique<TEditAction>();
    a->ActionType = atDelete;
    a->Position = Position;
    a->Fragment = Fragment;
    actions_.push_back(std::move(a));
}

// Typing on at the end of the last insertion extends that step: "a" at 1 has count 1, so "b" at 2
// continues it and the count becomes 2. Chained marks an insertion that replaced a selection,
// whose deletion was pushed just before it. Later typing keeps the mark, since only the count
// changes.
void TEditActionStack::FragmentInserted(int Position, int Count, bool Chained) {
    if (Count == 0) return;
    if (TEditAction* top = actions_.empty() ? nullptr : actions_.back().get();
        top && top->ActionType == atInsert && Position == top->Position + top->Count) {
        top->Count += Count;
        return;
    }
    auto a = std::make_unique<TEditAction>();
    a->ActionType = atInsert;
    a->Position = Position;
    a->Count = Count;
    a->Chained = Chained;
    actions_.push_back(std::move(a));
}

bool TEditActionStack::RollBackAction() {
    if (actions_.empty() || !edit_) return false;
    bool undone = false;
    // One undo takes back a whole replacement: the chained insertion is popped and removed first,
    // then the loop goes round once more for the deletion beneath it, which puts the old text
    // back. InsertAfter and DeleteFrom record nothing, so undoing adds no new steps while the
    // stack is being emptied.
    for (;;) {
        std::unique_ptr<TEditAction> a = std::move(actions_.back());
        actions_.pop_back();
        const int len = int(edit_->text_.size());
        // Code may have set a shorter text since: a step that no longer fits is dropped, an
        // insertion that reaches past the end is cut to the text.
        if (a->Position >= 1 && a->Position - 1 <= len) {
            if (a->ActionType == atDelete) {
                edit_->InsertAfter(a->Position - 1, a->Fragment, true);
            } else {
                edit_->DeleteFrom(a->Position, std::min(a->Count, len - (a->Position - 1)), true);
            }
            undone = true;
        }
        if (!a->Chained || actions_.empty()) break;
    }
    return undone;
}

// ---- The edit -------------------------------------------------------------------------------
TZoCustomEdit::TZoCustomEdit(TComponent* AOwner)
    : TZoCustomControl(AOwner), undo_(std::make_unique<TEditActionStack>(this)),
      contextMenuOptions_(std::make_unique<TZoPopupMenuOptions>()), measure_(std::make_unique<TCanvas>()) {
    autoSize_ = false;  // the defaults below size nothing yet
    SetPerformance(kspDoubleBuffer);
    SetBevelKind(kbkSingle);
    SetBevelWidth(1);
    SetBorderWidth(3);
    SetTabStop(true);
    SetBounds(Left(), Top(), 121, 21);
    SetColor(clWindow);
    SetCursor(crIBeam);
    controlStyle_ << csCaptureMouse;
    autoSize_ = true;
}

TZoCustomEdit::~TZoCustomEdit() {
    // The menu's click handlers hold a pointer to this edit, so the menu goes before the edit's
    // own members do.
    delete popupMenu_;
    popupMenu_ = nullptr;
}

// Makes any number a valid position, 0 to the text's length. A position between the halves of a
// surrogate pair moves to the front of the pair: in a text made of one pair, 1 becomes 0.
int TZoCustomEdit::Clamp(int p) const {
    const int len = int(text_.size());
    if (p <= 0) return 0;
    if (p >= len) return len;
    return IsLow(text_[std::size_t(p)]) && IsHigh(text_[std::size_t(p - 1)]) ? p - 1 : p;
}

int TZoCustomEdit::NextChar(int p) const {
    const int len = int(text_.size());
    p = Clamp(p);
    if (p >= len) return len;
    return p + int(CharUnits(text_, std::size_t(p)));
}

int TZoCustomEdit::PrevChar(int p) const {
    p = Clamp(p);
    if (p <= 0) return 0;
    // One unit back may land inside a pair, and Clamp then takes the second step.
    return Clamp(p - 1);
}

// Counts the characters that start in the range, so a pair adds one although it takes two units.
int TZoCustomEdit::CharCount(int from, int to) const {
    int n = 0;
    for (int p = Clamp(from); p < to && p < int(text_.size()); p = NextChar(p)) ++n;
    return n;
}

namespace {
// maxLength_ is compared with this count and not with the number of units: "a" followed by a
// surrogate pair is 3 units but 2 characters.
int CountChars(const WideString& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); i += CharUnits(s, i)) ++n;
    return n;
}

// The first n characters of s (a pair counts once).
WideString FirstChars(const WideString& s, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) i += CharUnits(s, i);
    return s.substr(0, i);
}
}  // namespace

TCanvas* TZoCustomEdit::MeasureCanvas() {
    // The font is set again for each use, so that widths are measured with the font PaintText
    // draws with.
    measure_->SetFont(PaintFont());
    return measure_.get();
}

// The range takes in from and leaves out to, and is cut to the text; an empty or reversed range is
// 0 wide. GetCharX relies on that for positions scrolled off to the left. Passwords are measured
// in equal cells, so the widths do not give the hidden characters away.
int TZoCustomEdit::TextWidthOf(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, int(text_.size()));
    if (to <= from) return 0;
    if (passwordKind_ != pkNone) return CharCount(from, to) * GetPasswordCharWidth();
    return TextWidth(MeasureCanvas(), text_.substr(std::size_t(from), std::size_t(to - from)), DT_NOPREFIX);
}

int TZoCustomEdit::FullTextWidth() { return TextWidthOf(0, int(text_.size())); }

// The distance the text is moved right inside the edit rectangle. It depends on the whole text and
// not just on the visible part: in a width of 100 a text of 40 moves 30 when centred and 60 when
// right aligned. Text that fills the width gets 0, as it is scrolled from the left instead.
int TZoCustomEdit::AlignmentOffset() {
    const TRect e = GetEditRect();
    const int w = e.Right - e.Left, full = FullTextWidth();
    if (full >= w) return 0;
    if (textAlignment_ == taRightJustify) return w - full;
    if (textAlignment_ == taCenter) return (w - full) / 2;
    return 0;
}

// ---- Geometry -------------------------------------------------------------------------------
TRect TZoCustomEdit::GetEditRect() {
    TRect r = GetBorderRect();
    // "Pq" has both a tall letter and one reaching below the line, so the height does not change
    // with what is typed.
    r.Bottom = r.Top + TextHeight(MeasureCanvas(), u"Pq");
    return r;
}

bool TZoCustomEdit::CanAutoSize(int&, int& NewHeight) {
    // The space above the line is repeated below it: a top of 4 and a text height of 13 give 21.
    // The width is left as it is.
    NewHeight = 2 * GetEditRect().Top + TextHeight(MeasureCanvas(), u"Pq");
    return true;
}

void TZoCustomEdit::AdjustAutoSize() {
    if (!autoSize_ || Loading()) return;
    int w = Width(), h = Height();
    // The bounds are set only when the size really differs.
    if (CanAutoSize(w, h) && (w != Width() || h != Height())) SetBounds(Left(), Top(), w, h);
}

int TZoCustomEdit::GetPasswordCharWidth() {
    int w = 10;
    if (passwordKind_ == pkChar) w = TextWidth(MeasureCanvas(), WideString(1, passwordChar_), DT_NOPREFIX);
    else if (passwordKind_ != pkNone) w = TextWidth(MeasureCanvas(), u"W", DT_NOPREFIX);
    // GetCoordinatePosition divides by this width, so a character that measures 0 counts as 1
    // wide.
    return w == 0 ? 1 : w;
}

// The x of the caret at Position. Anything before the first visible character gives the left edge
// of the text, and a position scrolled out on the right gives an x beyond the edit rectangle, so
// callers cut the result themselves.
int TZoCustomEdit::GetCharX(int Position) {
    const TRect e = GetEditRect();
    int x = e.Left + AlignmentOffset();
    if (Position > 0) x += TextWidthOf(firstVisibleChar_ - 1, std::min(Clamp(Position), int(text_.size())));
    return x;
}

int TZoCustomEdit::GetCoordinatePosition(int X) {
    const int len = int(text_.size());
    if (len == 0) return firstVisibleChar_ - 1;
    const TRect e = GetEditRect();
    X -= AlignmentOffset();
    if (passwordKind_ != pkNone) {
        // In a password the whole cells left of X are counted: with cells of 10 starting at 4, an
        // X of 27 gives 23 / 10 = 2, so the caret goes in front of the third visible cell.
        const int n = std::max(0, (X - e.Left) / GetPasswordCharWidth());
        int p = Clamp(firstVisibleChar_ - 1);
        for (int k = 0; k < n && p < len; ++k) p = NextChar(p);
        return p;
    }
    // The caret goes to the character boundary nearest to X.
    int p = Clamp(firstVisibleChar_ - 1);
    // b is the middle of character p; an X beyond it belongs to the next boundary. Each step adds
    // the rest of this character and half of the next. With characters 10 wide starting at 4 the
    // middles are 9 and 19, so an X of 12 passes the first and stops at position 1. Halves are
    // kept as fractions because widths can be odd.
    double b = e.Left + TextWidthOf(p, NextChar(p)) / 2.0;
    while (X > b && p < len && b < e.Right) {
        const int n = NextChar(p);
        b += TextWidthOf(p, n) / 2.0;
        if (n < len) b += TextWidthOf(n, NextChar(n)) / 2.0;
        p = n;
    }
    return p;
}

TRect TZoCustomEdit::GetSelRect() {
    const TRect e = GetEditRect();
    const int st = GetSelStart();
    TRect r{GetCharX(st), e.Top, GetCharX(st + GetSelLength()), e.Bottom};
    TRect out;
    // A selection wholly scrolled out of view gives an empty rectangle.
    if (!IntersectRect(out, r, e)) return {};
    return out;
}

// The selection without the part scrolled off to the left. With firstVisibleChar_ at 5 the view
// starts at position 4, so a selection from 2 to 7 yields the three units from 4 on.
// PaintSelectedText needs this because GetSelRect is cut at the same edge.
WideString TZoCustomEdit::GetVisibleSelText() const {
    const int st = GetSelStart(), end = st + GetSelLength();
    if (st < firstVisibleChar_ - 1) {
        const int from = firstVisibleChar_ - 1;
        return end > from ? text_.substr(std::size_t(from), std::size_t(end - from)) : WideString();
    }
    return GetSelText();
}

unsigned TZoCustomEdit::GetAlignmentFlags() const { return ZoAlignments[textAlignment_]; }

void TZoCustomEdit::UpdateFirstVisibleChar() {
    const int len = int(text_.size());
    // The caret position counts from 0 and firstVisibleChar_ from 1, so a caret standing right at
    // the left edge also comes in here and one more character is shown before it. A caret at 3
    // with the view starting at 5 moves the start to 3.
    if (caretPosition_ < firstVisibleChar_) {
        // The character just left of the caret comes into view.
        firstVisibleChar_ = caretPosition_ == 0 ? 1 : PrevChar(caretPosition_) + 1;
    } else {
        const TRect e = GetEditRect();
        const int w = e.Right - e.Left;
        int from = firstVisibleChar_ - 1;
        if (from < len && TextWidthOf(from, caretPosition_) > w) {
            // The first start whose characters up to the caret fit (the widths only shrink
            // as it moves right): found by halving, not one character at a time.
            int lo = from + 1, hi = caretPosition_;
            // The search always has an answer: at hi the range up to the caret is empty and 0
            // wide, which fits.
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (TextWidthOf(mid, caretPosition_) > w) lo = mid + 1;
                else hi = mid;
            }
            from = Clamp(lo);
            // Clamp may have stepped back to the front of a pair, where the text is too wide
            // again, so the start moves behind the pair.
            if (from < lo) from = NextChar(from);
        }
        // At least the last character stays in view, and an empty text keeps the start at 1.
        firstVisibleChar_ = len > 0 ? std::min(from + 1, len) : 1;
    }
    Invalidate();
}

// ---- Caret and selection ----------------------------------------------------------------------
void TZoCustomEdit::SetCaretPosition(int Position) {
    caretPosition_ = Clamp(Position);
    UpdateFirstVisibleChar();
    // Without a selection the base follows the caret. With one it stays put, which lets SelectWord
    // and InsertAfter move the caret to the far end of what they have selected.
    if (selectionExtent_ == 0) selectionBase_ = caretPosition_;
    if (IsFocused() && HandleAllocated()) {
        int x = GetCharX(caretPosition_);
        // A composition shows at the caret; the caret stands after it.
        if (!composition_.empty()) x += TextWidth(MeasureCanvas(), composition_, DT_NOPREFIX);
        SetCaretPos(x, GetEditRect().Top);
    }
}

// A negative extent reaches left from the base: base 5 with extent -3 is a selection that starts
// at 2 and is 3 long.
int TZoCustomEdit::GetSelStart() const {
    if (selectionExtent_ > 0) return selectionBase_;
    if (selectionExtent_ < 0) return selectionBase_ + selectionExtent_;
    return caretPosition_;
}

int TZoCustomEdit::GetSelLength() const { return std::abs(selectionExtent_); }

void TZoCustomEdit::SetSelStart(int Position) {
    Position = Clamp(Position);
    // Nothing to do only when the caret stands there with nothing selected.
    if (Position == selectionBase_ && Position == caretPosition_ && selectionExtent_ == 0) return;
    // The extent goes first, as SetCaretPosition moves the base along only when nothing is
    // selected.
    selectionExtent_ = 0;
    selectionBase_ = Position;
    SetCaretPosition(Position);
    Invalidate();
}

// Measures from selectionBase_, so SetSelStart has to be called before it. The caret does not
// move, and a negative length selects to the left.
void TZoCustomEdit::SetSelLength(int Length) {
    // The far end stays inside the text and off the middle of a pair.
    const int end = Clamp(selectionBase_ + Length);
    const int n = end - selectionBase_;
    if (n == selectionExtent_) return;
    selectionExtent_ = n;
    Invalidate();
}

WideString TZoCustomEdit::GetSelText() const {
    const int st = std::clamp(GetSelStart(), 0, int(text_.size()));
    const int n = std::min(GetSelLength(), int(text_.size()) - st);
    return text_.substr(std::size_t(st), std::size_t(n));
}

// Moves the caret and keeps the other end of the selection in place, provided the caret stands at
// selectionBase_ beforehand. From 5 to 8 the extent becomes 5 - 8 = -3 with base 8, so 5 to 8 is
// selected; going on to 6 adds 8 - 6 and leaves -1 with base 6, which is 5 to 6.
void TZoCustomEdit::ExtendTo(int c) {
    const int o = caretPosition_;
    SetCaretPosition(c);
    selectionExtent_ += o - caretPosition_;
    selectionBase_ = caretPosition_;
}

void TZoCustomEdit::SelectAll() {
    selectionExtent_ = 0;
    SetCaretPosition(int(text_.size()));
    // The caret ends at 0 and the extent runs right from there, so the beginning of a long text is
    // what stays in view.
    SetSelStart(0);
    SetSelLength(int(text_.size()));
    Invalidate();
}

// Selects from the start of the word to the start of the next, so the spaces behind a word are
// included: in "ab cd" with the caret at 1 the selection is "ab " and the caret ends at 3.
void TZoCustomEdit::SelectWord() {
    selectionExtent_ = 0;
    SetSelStart(GetPrivWordBeging(caretPosition_));
    const int st = GetSelStart();
    SetSelLength(GetNextWordBeging(st) - st);
    SetCaretPosition(st + GetSelLength());
}

// Goes left over spaces first and then over the word before them. In "ab cd" position 5 leads to
// 3, and 3 leads to 0.
int TZoCustomEdit::GetPrivWordBeging(int p) const {
    p = Clamp(p);
    bool nonSpace = false;
    while (p > 0) {
        const bool space = text_[std::size_t(p - 1)] == u' ';
        if (space && nonSpace) break;
        if (!space) nonSpace = true;
        --p;
    }
    return p;
}

int TZoCustomEdit::GetNextWordBeging(int p) const {
    p = Clamp(p);
    const int len = int(text_.size());
    bool spaceSeen = false, nonSpaceSeen = false;
    // Stops at the first letter that follows a word and its spaces: in "ab cd" position 0 leads to
    // 3. The last unit of the text is never examined, so a word running up to the end leaves the
    // loop one short, and the step after the loop takes it to the end.
    while (p + 2 <= len && !(text_[std::size_t(p)] != u' ' && spaceSeen && nonSpaceSeen)) {
        if (text_[std::size_t(p)] == u' ') {
            spaceSeen = true;
        } else {
            nonSpaceSeen = true;
            spaceSeen = false;
        }
        ++p;
    }
    if (!spaceSeen) ++p;
    return Clamp(p);
}

// ---- Editing ----------------------------------------------------------------------------------
WideString TZoCustomEdit::Cased(const WideString& s) const {
    if (charCase_ == ecUpperCase) return WideUpperCase(s);
    if (charCase_ == ecLowerCase) return WideLowerCase(s);
    return s;
}

// Text that ValidText turns down leaves everything as it was. The comparison uses the text after
// the case change, so setting "ab" over "AB" in an upper case edit does not raise OnChange. The
// undo stack is not told; callers that want the step undone record it first.
void TZoCustomEdit::SetText(const WideString& s) {
    if (!ValidText(s)) return;
    const WideString old = text_;
    text_ = Cased(s);
    FitPositions();
    Invalidate();
    if (text_ != old) Change();
}

// Unlike the wide version, this one takes the converted text as it is: no ValidText, no case
// change and no OnChange. Which overload a caller gets therefore matters.
void TZoCustomEdit::SetText(const AnsiString& s) {
    text_ = cp949::ToWide(s);
    selectionExtent_ = 0;
    FitPositions();
    Invalidate();
}

void TZoCustomEdit::FitPositions() {
    // Nothing may point past a shorter text, nor between the halves of a pair.
    caretPosition_ = Clamp(caretPosition_);
    selectionBase_ = Clamp(selectionBase_);
    // The far end is clamped and the extent worked out from it: base 2 with extent 6 in a text now
    // 5 long becomes extent 3.
    selectionExtent_ = Clamp(selectionBase_ + selectionExtent_) - selectionBase_;
    firstVisibleChar_ = std::clamp(firstVisibleChar_, 1, std::max(1, int(text_.size())));
}

AnsiString TZoCustomEdit::GetText() const { return cp949::FromWide(text_); }

void TZoCustomEdit::Change() {
    TControlFreeGuard guard(this);
    // The caret and the scroll position are brought in line with the new text before the handler
    // runs.
    if (Enabled() && HandleAllocated()) SetCaretPosition(caretPosition_);
    if (OnChange) OnChange(this);
}

// Replaces the selection, or inserts at the caret when there is none. An insertion that would pass
// maxLength_ is refused whole: "xy" into "abcd" with a limit of 5 changes nothing but the
// selection, which is dropped.
void TZoCustomEdit::InsertText(const WideString& s) {
    if (readOnly_) return;
    const int st = GetSelStart(), n = GetSelLength();
    const WideString selected = GetSelText();
    const WideString next = text_.substr(0, std::size_t(st)) + s + text_.substr(std::size_t(st + n));
    if (maxLength_ > 0 && CountChars(next) > maxLength_) {
        selectionExtent_ = 0;
        return;
    }
    // Both steps are recorded while the old text still stands, the deletion below the insertion,
    // because undo has to take the insertion out before it puts the old text back.
    undo_->FragmentDeleted(st + 1, selected);
    undo_->FragmentInserted(st + 1, int(s.size()), n > 0);
    selectionExtent_ = 0;
    SetText(next);
    // OnChange has run inside SetText and may have selected something; the caret must end behind
    // the new text with nothing selected.
    selectionExtent_ = 0;
    SetCaretPosition(st + int(s.size()));
}

void TZoCustomEdit::InsertChar(char16_t c) {
    if (readOnly_) return;
    InsertText(WideString(1, c));
}

void TZoCustomEdit::ClearSelection() {
    if (readOnly_) return;
    const int st = GetSelStart(), n = GetSelLength();
    if (n == 0) return;
    undo_->FragmentDeleted(st + 1, GetSelText());
    selectionExtent_ = 0;
    SetText(text_.substr(0, std::size_t(st)) + text_.substr(std::size_t(st + n)));
    selectionExtent_ = 0;
    SetCaretPosition(st);
}

// Used by undo: adds no history and, unlike InsertText, cuts the insertion to the room left. With
// Select the restored text is selected and the caret stands behind it.
void TZoCustomEdit::InsertAfter(int Position, const WideString& s, bool Select) {
    Position = Clamp(Position);
    WideString ins = s;
    if (maxLength_ > 0) {
        const int room = maxLength_ - CountChars(text_);
        if (room <= 0) return;  // no room: nothing is inserted
        ins = FirstChars(ins, room);
    }
    SetText(text_.substr(0, std::size_t(Position)) + ins + text_.substr(std::size_t(Position)));
    if (!Select) return;
    selectionExtent_ = 0;
    SetSelStart(Position);
    SetSelLength(int(ins.size()));
    SetCaretPosition(Position + int(ins.size()));
}

void TZoCustomEdit::DeleteFrom(int Index, int Count, bool Select) {
    // Index counts from 1, as undo positions do, and a negative Count deletes nothing.
    const int from = Clamp(Index - 1), to = Clamp(from + std::max(Count, 0));
    SetText(text_.substr(0, std::size_t(from)) + text_.substr(std::size_t(to)));
    if (!Select) return;
    selectionExtent_ = 0;
    SetSelStart(from);
}

bool TZoCustomEdit::UnDo() {
    if (readOnly_) return false;
    return undo_->RollBackAction();
}

// ---- Clipboard --------------------------------------------------------------------------------
void TZoCustomEdit::CopyToClipboard() {
    // A password is never put on the clipboard.
    if (passwordKind_ != pkNone || GetSelLength() == 0) return;
    const WideString sel = GetSelText();
    if (!IsWindowsNT) {
        Clipboard()->SetAsText(cp949::FromWide(sel));
        return;
    }
    // The block the system would take: the text and its terminating zero.
    const std::vector<Byte> block = UnicodeTextBytes(sel, true);
    if (!OpenClipboard(HandleAllocated() ? Widget() : nullptr)) return;
    // The clipboard has to be emptied between opening and setting, which removes the formats of
    // the former content and makes this window its owner.
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// In a password the selection is deleted without being copied; in a read-only edit it is copied
// and stays, since ClearSelection returns at once.
void TZoCustomEdit::CutToClipboard() {
    if (passwordKind_ == pkNone) CopyToClipboard();
    ClearSelection();
}

void TZoCustomEdit::PasteFromClipboard() {
    if (readOnly_) return;
    InsertText(ClipboardWideText());
}

// ---- Properties -------------------------------------------------------------------------------
void TZoCustomEdit::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustAutoSize();
}

void TZoCustomEdit::SetCharCase(TEditCharCase v) {
    if (v == charCase_) return;
    charCase_ = v;
    // The present text is converted for good: going back to ecNormal later does not bring the
    // former case back.
    if (!text_.empty() && v != ecNormal) SetText(text_);
}

void TZoCustomEdit::SetHideSelection(bool v) {
    if (v == hideSelection_) return;
    hideSelection_ = v;
    Invalidate();
}

void TZoCustomEdit::SetPasswordChar(char16_t c) {
    if (c == passwordChar_) return;
    passwordChar_ = c;
    // Setting a character also switches the edit to showing it.
    if (c) passwordKind_ = pkChar;
    Invalidate();
    UpdateCaretePosition();
}

void TZoCustomEdit::SetPasswordKind(TPasswordKind v) {
    if (v == passwordKind_) return;
    passwordKind_ = v;
    Invalidate();
}

void TZoCustomEdit::SetTextAlignment(TAlignment v) {
    if (v == textAlignment_) return;
    textAlignment_ = v;
    Invalidate();
}

void TZoCustomEdit::SetContextMenuOptions(TZoPopupMenuOptions* v) {
    if (v) contextMenuOptions_->Assign(v);
}

// ---- Focus and caret life -------------------------------------------------------------------------
void TZoCustomEdit::UpdateCarete() {
    if (!HandleAllocated()) return;
    // A new caret is hidden until ShowCaret is called. Width 0 asks the system for its standard
    // thickness, and the height is that of one text line.
    CreateCaret(Handle(), nullptr, 0, TextHeight(MeasureCanvas(), u"Pq"));
    UpdateCaretePosition();
    ShowCaret();
}

void TZoCustomEdit::ShowCaret() {
    if (HandleAllocated()) ::ShowCaret(Widget());
}

void TZoCustomEdit::HideCaret() {
    if (HandleAllocated()) ::HideCaret(Widget());
}

void TZoCustomEdit::HasFocus() {
    TZoCustomControl::HasFocus();
    // The caret has to exist before SetCaretPosition can place it.
    UpdateCarete();
    SetCaretPosition(0);
    if (autoSelect_) SelectAll();
}

void TZoCustomEdit::KillFocus() {
    // Only our own caret: the window taking the focus may have made its own already.
    if (HandleAllocated() && GetCaretInfo().Window == Widget()) DestroyCaret();
    composition_.clear();
    mouseSelecting_ = false;
    TZoCustomControl::KillFocus();
}

void TZoCustomEdit::DoLoaded() {
    TZoCustomControl::DoLoaded();
    AdjustAutoSize();
}

void TZoCustomEdit::BorderChanged() {
    TZoCustomControl::BorderChanged();
    AdjustAutoSize();
}

void TZoCustomEdit::FontChanged() {
    TZoCustomControl::FontChanged();
    // PaintFont must have the new font before the height is worked out, since MeasureCanvas
    // measures with it. A focused edit then needs a new caret, as the old one keeps its height.
    PaintFont()->Assign(Font());
    AdjustAutoSize();
    if (IsFocused()) UpdateCarete();
}

void TZoCustomEdit::EnabledChanged() {
    TZoCustomControl::EnabledChanged();
    Invalidate();
}

// ---- Keyboard ---------------------------------------------------------------------------------
void TZoCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlFreeGuard guard(this);
    TZoCustomControl::KeyDown(Key, Shift);
    // A key handler may have freed the edit, or set Key to 0 to keep the key for itself.
    if (guard.Freed() || Key == 0) return;
    const int len = int(text_.size());
    int move = -1;  // where Home, End, Left and Right take the caret
    switch (Key) {
    case VK_BACK:
    case VK_DELETE: {
        if (readOnly_) break;
        // With a selection both keys remove just that; Shift turns it into a cut.
        if (GetSelLength() > 0) {
            if (ShiftAlone(Shift)) CutToClipboard();
            else ClearSelection();
            break;
        }
        if (len == 0) break;
        if (Key == VK_DELETE) {
            if (caretPosition_ >= len) break;
            const int n = NextChar(caretPosition_);
            // The caret stays where it is for Delete, so repeated deletions share one position and
            // their fragments are joined in reading order. The fragment is taken before SetText,
            // while it is still in the text.
            undo_->FragmentDeleted(caretPosition_ + 1, text_.substr(std::size_t(caretPosition_), std::size_t(n - caretPosition_)));
            SetText(text_.substr(0, std::size_t(caretPosition_)) + text_.substr(std::size_t(n)));
        } else {
            if (caretPosition_ <= 0) break;
            const int p = PrevChar(caretPosition_);
            undo_->FragmentDeleted(p + 1, text_.substr(std::size_t(p), std::size_t(caretPosition_ - p)));
            SetText(text_.substr(0, std::size_t(p)) + text_.substr(std::size_t(caretPosition_)));
            // SetText does not know where the deletion was, so the caret is moved to the front of
            // it here.
            SetCaretPosition(p);
        }
        break;
    }
    case VK_END: move = len; break;
    case VK_HOME: move = 0; break;
    case VK_LEFT: move = Shift.Contains(ssCtrl) ? GetPrivWordBeging(caretPosition_) : PrevChar(caretPosition_); break;
    case VK_RIGHT: move = Shift.Contains(ssCtrl) ? GetNextWordBeging(caretPosition_) : NextChar(caretPosition_); break;
    case VK_INSERT:
        if (CtrlAlone(Shift)) CopyToClipboard();
        else if (ShiftAlone(Shift)) PasteFromClipboard();
        break;
    case 'C': if (CtrlAlone(Shift)) CopyToClipboard(); break;
    case 'V': if (CtrlAlone(Shift)) PasteFromClipboard(); break;
    case 'X': if (CtrlAlone(Shift)) CutToClipboard(); break;
    case 'Z': if (CtrlAlone(Shift)) UnDo(); break;
    default: break;
    }
    if (move >= 0) {
        // Shift drags the selection along; without it the selection is dropped and the caret moves
        // on from where it stood.
        if (Shift.Contains(ssShift)) {
            ExtendTo(move);
        } else {
            selectionExtent_ = 0;
            SetCaretPosition(move);
        }
        Invalidate();
    }
    UpdateCaretePosition();
}

void TZoCustomEdit::KeyPress(char& Key) {
    TControlFreeGuard guard(this);
    TZoCustomControl::KeyPress(Key);
    if (guard.Freed()) return;
    const Byte b = Byte(Key);
    // A held first byte is dropped too, so that it cannot join with an unrelated later key.
    if (Key == 0 || readOnly_) {
        leadByte_ = 0;
        return;
    }
    // A double-byte character typed without an input method comes as two WM_CHARs: the
    // first is held until the second arrives.
    if (leadByte_) {
        // For example 0xB0 is held, and 0xA1 then completes it to the single Hangul syllable
        // U+AC00. A pair that converts to nothing is dropped.
        const AnsiString pair{leadByte_, char(b)};
        leadByte_ = 0;
        const WideString w = cp949::ToWide(pair);
        if (!w.empty()) InsertText(w);
        return;
    }
    if (cp949::IsLeadByte(b)) {
        leadByte_ = char(b);
        return;
    }
    // Backspace, Enter and Ctrl with a letter also arrive as characters below 32. KeyDown has
    // already acted on those the edit uses, so they must not become text.
    if (b < 32) return;
    const WideString w = cp949::ToWide(AnsiString(1, char(b)));
    if (!w.empty()) InsertChar(w[0]);
}

// ---- Mouse ------------------------------------------------------------------------------------
void TZoCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed()) return;
    if (Button == mbLeft) mouseSelecting_ = true;
    // The focus comes first: HasFocus puts the caret at 0 and may select everything, and the place
    // clicked has to win over that.
    if (CanFocus() && !Focused()) SetFocus();
    if (guard.Freed() || Button != mbLeft) return;
    selectionExtent_ = 0;
    SetCaretPosition(GetCoordinatePosition(X));
    Invalidate();
}

void TZoCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (guard.Freed() || !mouseSelecting_) return;
    // Left of the edge this gives the boundary where the view starts, and UpdateFirstVisibleChar
    // then scrolls back by one character.
    const int p = GetCoordinatePosition(X);
    // Past the right edge the text scrolls on one character per move.
    ExtendTo(X > GetEditRect().Right ? NextChar(p) : p);
    Invalidate();
}

void TZoCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    mouseSelecting_ = false;
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- Painting ---------------------------------------------------------------------------------
void TZoCustomEdit::PaintBackground(const TRect& Rect) { FillRect(Canvas(), Rect, Color()); }

void TZoCustomEdit::PaintBuffer() {
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    const TRect e = GetEditRect();
    TRect bg = e;
    // The edit rectangle is just one line high, so the background goes on down until the lower
    // margin equals the upper one.
    bg.Bottom = CurrentHeight() - e.Top;
    PaintBackground(bg);
    if (DrawsOwnContent()) return;
    const bool showSelection = IsFocused() || !hideSelection_;
    // The order matters: the highlight lies under the text, the selected part is then drawn again
    // in its own colour, and the composing syllable covers both.
    if (showSelection && GetSelLength() > 0) FillRect(c, GetSelRect(), clHighlight);
    PaintText();
    if (showSelection && GetSelLength() > 0) PaintSelectedText();
    PaintComposition();
}

void TZoCustomEdit::PaintText() {
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    const TRect e = GetEditRect();
    if (passwordKind_ != pkNone) {
        const int w = GetPasswordCharWidth();
        // Position 0 gives the left edge of the text with its alignment, whatever is scrolled off.
        int x = GetCharX(0);
        for (int p = Clamp(firstVisibleChar_ - 1); p < int(text_.size()) && x < e.Right; p = NextChar(p), x += w)
            DrawPasswordChar({x, e.Top, x + w, e.Bottom}, false);
        return;
    }
    TRect r = e;
    // Drawing starts with the first visible character, never beyond the end of the text.
    const std::size_t from = std::min(text_.size(), std::size_t(firstVisibleChar_ - 1));
    DrawText(c, text_.substr(from), r, GetAlignmentFlags() | DT_NOPREFIX);
}

void TZoCustomEdit::PaintSelectedText() {
    TCanvas* c = Canvas();
    TRect sel = GetSelRect();
    if (sel.Right <= sel.Left) return;
    c->SetFont(PaintFont());
    c->Font()->SetColor(clHighlightText);
    if (passwordKind_ != pkNone) {
        const int w = GetPasswordCharWidth();
        const int n = CountChars(GetVisibleSelText());
        for (int k = 0, x = sel.Left; k < n && x < sel.Right; ++k, x += w)
            DrawPasswordChar({x, sel.Top, x + w, sel.Bottom}, true);
        return;
    }
    DrawText(c, GetVisibleSelText(), sel, GetAlignmentFlags() | DT_NOPREFIX);
}

void TZoCustomEdit::PaintComposition() {
    if (composition_.empty()) return;
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    const TRect e = GetEditRect();
    const int x = GetCharX(caretPosition_);
    TRect r{x, e.Top, std::min(x + TextWidth(c, composition_, DT_NOPREFIX), e.Right), e.Bottom};
    if (r.Right <= r.Left) return;
    // The composing syllable covers what follows the caret and is underlined.
    FillRect(c, r, Color());
    DrawText(c, composition_, r, DT_LEFT | DT_NOPREFIX);
    FillRect(c, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, PaintFont()->Color());
}

void TZoCustomEdit::DrawPasswordChar(TRect Cell, bool Selected) {
    TCanvas* c = Canvas();
    TCanvas* dc = c->Handle() ? c->Handle() : c;
    // The clipping is for this one cell, so a wide character cannot run into its neighbour, and it
    // is undone at the end.
    const int save = SaveDC(dc);
    IntersectClipRect(dc, Cell.Left, Cell.Top, Cell.Right, Cell.Bottom);
    const TColor colour = Selected ? TColor(clHighlightText) : PaintFont()->Color();
    TRect g{Cell.Left + 2, Cell.Top + 3, Cell.Right - 2, Cell.Bottom - 3};
    // A square of the given side in the middle of the cell, so circles and triangles keep their
    // shape in a cell higher than wide.
    auto centred = [&](int side) {
        const int l = Cell.Left + (RectWidth(Cell) - side) / 2, t = Cell.Top + (RectHeight(Cell) - side) / 2;
        return TRect{l, t, l + side, t + side};
    };
    switch (passwordKind_) {
    case pkChar: {
        c->Font()->SetColor(colour);
        TRect r = Cell;
        DrawText(c, WideString(1, passwordChar_), r, DT_NOPREFIX);
        break;
    }
    case pkRect: FillRect(c, g, colour); break;
    case pkRoundRect: FillRoundRect(c, g, 2, colour); break;
    case pkCircle: {
        const int side = RectWidth(g);
        FillRoundRect(c, centred(side), side / 2 + 1, colour);
        break;
    }
    case pkTriangle: {
        int side = RectWidth(g);
        // An odd side has a middle column for the tip: a side of 8 becomes 9, and the tip lies 9 /
        // 2 + 1 = 5 from the left.
        if (side % 2 == 0) ++side;
        const TRect s = centred(side);
        FillPolygon(c, {{s.Left + side / 2 + 1, s.Top}, {s.Right, s.Bottom}, {s.Left, s.Bottom}}, colour);
        break;
    }
    default: break;
    }
    RestoreDC(dc, save);
}

// ---- Context menu -----------------------------------------------------------------------------
TZoCustomPopupMenu* TZoCustomEdit::CreatePopupMenu() { return new TZoCustomPopupMenu(this); }

TZoCustomItem* TZoCustomEdit::CreatePopupMenuItem() { return TZoCustomItem::Create(popupMenu_); }

void TZoCustomEdit::BuildPopupMenu() {
    // The menu is built at its first use and then kept; UpdatePopupMenuItems only changes its
    // state.
    if (popupMenu_) return;
    popupMenu_ = CreatePopupMenu();
    for (const TMenuEntry& m : kMenu) {
        TZoCustomItem* item = CreatePopupMenuItem();
        item->SetCaption(m.caption);
        if (m.handler) item->OnClick = [this, h = m.handler](TObject* s) { (this->*h)(s); };
        popupMenu_->Items()->Add(item);
        // Dividers are stored as well, which keeps the indexes equal to those of kMenu.
        menuItems_.push_back(item);
    }
}

void TZoCustomEdit::UpdatePopupMenuItems() {
    BuildPopupMenu();
    const bool selected = GetSelLength() > 0, plain = passwordKind_ == pkNone;
    menuItems_[kUndo]->SetEnabled(!undo_->Empty() && !readOnly_);
    menuItems_[kCut]->SetEnabled(selected && plain && !readOnly_);
    menuItems_[kCopy]->SetEnabled(selected && plain);
    menuItems_[kPaste]->SetEnabled(!ClipboardWideText().empty() && !readOnly_);
    menuItems_[kDelete]->SetEnabled(selected && !readOnly_);
    // Disabled when everything is selected already, and also for an empty text, where both sides
    // are empty.
    menuItems_[kSelectAll]->SetEnabled(GetSelText() != text_);
    popupMenu_->SetPopupMenuOptions(contextMenuOptions_.get());
}

void TZoCustomEdit::ContextMenuAt(TPoint P) {
    TControlFreeGuard guard(this);
    UpdatePopupMenuItems();
    // Tells the form's other controls to end what they have open, with this edit as the sender.
    // Their code may free the edit, hence the check that follows.
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_CANCELMODE, 0, LPARAM(this));
    if (guard.Freed()) return;
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(P.X, P.Y);
}

// ---- Composition ------------------------------------------------------------------------------
void TZoCustomEdit::StartComposition() {
    HIMC context = ImmGetContext(Handle());
    if (!context) return;
    const LOGFONTA font = LogFontOf(PaintFont());
    ImmSetCompositionFontA(context, &font);
    COMPOSITIONFORM form;
    form.dwStyle = CFS_RECT;
    form.rcArea = GetEditRect();
    form.ptCurrentPos = {GetCharX(caretPosition_), form.rcArea.Top};
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(Handle(), context);
}

namespace {
WideString CompositionString(HWND window, LPARAM kind) {
    HIMC context = ImmGetContext(window);
    // The first call only asks for the length in bytes; an error comes back negative and gives an
    // empty string. 6 bytes make 3 units, and the second call fills them.
    const int bytes = ImmGetCompositionStringW(context, DWORD(kind), nullptr, 0);
    WideString s(std::size_t(std::max(bytes, 0)) / 2, u'\0');
    if (!s.empty()) ImmGetCompositionStringW(context, DWORD(kind), s.data(), DWORD(s.size() * 2));
    ImmReleaseContext(window, context);
    return s;
}
}  // namespace

void TZoCustomEdit::Composition(TMessage& Message) {
    if (Message.LParam & GCS_RESULTSTR) {
        // The composing text goes before the insertions, as SetCaretPosition would otherwise put
        // the caret behind text that is no longer shown.
        composition_.clear();
        const WideString r = CompositionString(Handle(), GCS_RESULTSTR);
        // One character at a time, a surrogate pair whole.
        for (std::size_t i = 0; i < r.size();) {
            const std::size_t n = CharUnits(r, i);
            // The first character replaces a selection and the others follow it. With maxLength_
            // set, those that fit are taken and the rest refused, where one single insertion would
            // be refused whole.
            if (AcceptsComposedChar(r.substr(i, n))) InsertText(r.substr(i, n));
            i += n;
        }
        UpdateCaretePosition();
        Invalidate();
        // The message is not passed on: the default handling would send the committed text again
        // as character messages, and it would be inserted twice.
        Message.Result = 0;
        return;
    }
    if (Message.LParam & GCS_COMPSTR) {
        // The composing syllable is drawn at the caret; it is not text until committed.
        composition_ = readOnly_ ? WideString() : CompositionString(Handle(), GCS_COMPSTR);
        UpdateCaretePosition();
        Invalidate();
        Message.Result = 0;
        return;
    }
    TZoCustomControl::Dispatch(Message);
}

void TZoCustomEdit::EndComposition() {
    // A composition that was cancelled ends here too, and its syllable simply disappears.
    composition_.clear();
    UpdateCaretePosition();
    Invalidate();
}

// ---- Messages ---------------------------------------------------------------------------------
void TZoCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // In a dialog the arrow keys would otherwise move the focus. Tab is not asked for, so it still
    // leaves the edit.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_UNDO: Message.Result = UnDo(); return;
    case WM_LBUTTONDBLCLK: {
        TControlFreeGuard guard(this);
        TZoCustomControl::Dispatch(Message);
        if (guard.Freed()) return;
        // The button is still down after a double click; with mouse selection on, the next small
        // move would change the word just selected.
        mouseSelecting_ = false;
        SelectWord();
        return;
    }
    case WM_CONTEXTMENU: {
        // Handled here whole: nothing goes on to the parent.
        if (Designing()) return;
        // Each half is signed, because screens left of or above the main one have negative
        // coordinates: 0xFFF6 is -10.
        TPoint p{Smallint(Message.LParam & 0xFFFF), Smallint((Message.LParam >> 16) & 0xFFFF)};
        // -1 means the menu was asked for by the keyboard, so it opens just below the caret.
        if (Message.LParam == LPARAM(-1)) p = ClientToScreen({GetCharX(caretPosition_), GetEditRect().Bottom});
        ContextMenuAt(p);
        return;
    }
    case WM_IME_STARTCOMPOSITION: {
        TControlFreeGuard guard(this);
        TZoCustomControl::Dispatch(Message);
        if (!guard.Freed()) StartComposition();
        return;
    }
    case WM_IME_COMPOSITION: Composition(Message); return;
    case CM_CURSORCHANGED:
        // The default cursor of an edit is the I-beam.
        if (Cursor() == crDefault) SetCursor(crIBeam);
        TZoCustomControl::Dispatch(Message);
        return;
    case WM_IME_ENDCOMPOSITION: {
        EndComposition();
        TZoCustomControl::Dispatch(Message);
        return;
    }
    default: TZoCustomControl::Dispatch(Message);
    }
}
