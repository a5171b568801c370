// The grid's cell editors: the text inplace editor with its per-kind character filters,
// and the editor controls with their leaving keys.
#include "grid/DarAvod_editors.h"

#include <type_traits>
#include <utility>

#include "grid/RorArar.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace {

// An explicit range does not depend on the locale and is well defined for bytes above 0x7F, which
// are negative where char is signed.
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The numeric kinds' rule for one typed byte. False drops it; Beep asks for the sound.
bool NumericCharAllowed(TEditorType Kind, char Ch, const AnsiString& Text, int SelStart, int SelLength,
                        bool& Beep) {
    Beep = false;
    const Byte b = Byte(Ch);
    // Backspace, Tab, Return and Esc pass for each kind, as do the digits.
    if (b == 0x08 || b == '\t' || b == '\r' || b == 0x1B || IsDigitChar(Ch)) return true;
    // The typed byte replaces the selection, so the text is split into what goes and what stays.
    // With "-12" and its minus selected, selected is "-" and outside is "12", so a new minus may
    // be typed there.
    const AnsiString selected = Text.substr(std::size_t(std::max(0, SelStart)), std::size_t(std::max(0, SelLength)));
    const AnsiString outside = Text.substr(0, std::size_t(std::max(0, SelStart))) +
                               Text.substr(std::min(Text.size(), std::size_t(std::max(0, SelStart + SelLength))));
    switch (Kind) {
        case edNumeric: case edNumericEditBtn:
            // A minus is good only at the very start and only if none stays outside the selection.
            if (Ch == '-' && SelStart == 0 && outside.find('-') == AnsiString::npos) return true;
            Beep = true;
            return false;
        case edPositiveNumeric:
            Beep = true;
            return false;
        case edFloat: case edFloatEditBtn: {
            const TFormatSettings& fs = FormatSettings();
            // A second decimal separator is dropped without a sound. It may be typed over a
            // selection that holds the first one, as outside then has none.
            if (Ch == fs.DecimalSeparator) return outside.find(Ch) == AnsiString::npos;
            if (Ch == fs.ThousandSeparator) return false;
            if (Ch == '-') {
                // A minus passes at the start of a text that has none, or over a selection that
                // contains one. In "5" with the caret after the digit it is refused with a beep;
                // over the whole of "-5" it passes.
                if ((SelStart != 0 || Text.find('-') != AnsiString::npos) && selected.find('-') == AnsiString::npos) {
                    Beep = true;
                    return false;
                }
                return true;
            }
            // Other characters are dropped silently here, while the integer kinds above ask for a
            // beep.
            return false;
        }
        default:
            return true;
    }
}

bool IsNumericKind(TEditorType k) {
    return k == edNumeric || k == edPositiveNumeric || k == edFloat || k == edNumericEditBtn ||
           k == edFloatEditBtn;
}

TShiftState KeyShift(const TMessage& m) { return KeyDataToShiftState(int(m.LParam)); }

}  // namespace

// The editors call this in their constructor initializers, so one with a wrong owner is never
// completed and their methods can use grid_ without testing it.
ZIzeDavudaVeda* GridOwner(TComponent* AOwner) {
    auto* g = dynamic_cast<ZIzeDavudaVeda*>(AOwner);
    if (!g) throw EInvalidCast("Invalid class typecast");
    return g;
}

// ---- TVekInplaceEdit -------------------------------------------------------------------------

TVekInplaceEdit::TVekInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {}

// The cast gives null when there is no grid yet or it is of another class, so callers that can run
// at such a time test the result.
ZIzeDavudaVeda* TVekInplaceEdit::Grid() const { return dynamic_cast<ZIzeDavudaVeda*>(TInplaceEdit::Grid()); }

void TVekInplaceEdit::VisibleChanged() {
    TInplaceEdit::VisibleChanged();
    ZIzeDavudaVeda* g = Grid();
    // Hiding the text editor by whatever route marks the edit as closed, unless another control
    // has taken over the cell or the active kind is not one this editor serves.
    if (!Visible() && g && g->editorOpen_ && !g->controlShown_ && ZIzeDavudaVeda::IsInplaceKind(g->activeEditor_))
        g->editorOpen_ = false;
}

void TVekInplaceEdit::BoundsChanged(bool sizeChanged) {
    if (ZIzeDavudaVeda* g = Grid()) {
        const TRect r = g->CellRect(g->Col(), g->Row());
        // The base grid lays the editor over the whole cell; set again one pixel smaller, the
        // call comes back here with bounds that no longer match it.
        if (r.Width() > 1 && r.Height() > 1 && Left() == r.Left && Top() == r.Top && Width() == r.Width() &&
            Height() == r.Height()) {
            // A cell 80 wide at left 10 gives an editor 79 wide. It starts at 10, or at 11 when
            // the grid aligns right to left, so the free pixel is then on the left and the right
            // edge stays at 90.
            SetBounds(r.Left + (g->UseRightToLeftAlignment() ? 1 : 0), r.Top, r.Width() - 1, r.Height() - 1);
            return;
        }
    }
    TInplaceEdit::BoundsChanged(sizeChanged);
}

void TVekInplaceEdit::DoExit() {
    ZIzeDavudaVeda* g = Grid();
    // The base editor would write its text into the cell as the focus leaves it, unjudged.
    if (g && g->InplaceEditPending(false)) TCustomMaskEdit::DoExit();
    else TInplaceEdit::DoExit();
}

void TVekInplaceEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    ZIzeDavudaVeda* g = Grid();
    // More than one line needs Ctrl+Enter to be allowed and, besides, either multi-line cells or
    // line feeds on Enter.
    if (g && g->Navigation()->AllowCtrlEnter() && (g->Multilinecells() || g->Navigation()->LineFeedOnEnter()))
        Params.Style |= ES_MULTILINE;
    if (vAlign_) Params.Style |= ES_RIGHT;
    // Windows honours ES_PASSWORD only in a one-line edit, so the multi-line style set above is
    // taken off again.
    if (g && g->ActiveEditor() == edPassword) {
        Params.Style |= ES_PASSWORD;
        Params.Style &= ~DWORD(ES_MULTILINE);
    }
    // Without automatic horizontal scrolling a multi-line edit wraps its lines at the edge.
    if (wordWrap_) Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_WANTRETURN;
}

// These styles are fixed when the window is made. The wanted style is therefore worked out afresh
// and the window rebuilt only if it differs, so callers must change their field before calling.
// With no window yet, CreateParams will read the fields later.
void TVekInplaceEdit::Restyle() {
    if (!HandleAllocated()) return;
    TCreateParams p;
    CreateParams(p);
    if (p.Style != EditStyle()) RecreateWnd();
}

void TVekInplaceEdit::SetVAlign(bool v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    Restyle();
}

void TVekInplaceEdit::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    Restyle();
}

void TVekInplaceEdit::UpdateContents() {
    ZIzeDavudaVeda* g = Grid();
    // The field is set directly and not through SetWordWrap, so a single Restyle covers the
    // wrapping and the password kind together. It runs before the base class loads the text.
    if (g) wordWrap_ = g->WordWrap();
    Restyle();
    TInplaceEdit::UpdateContents();
    if (!g) return;
    TColor color = clWindow;
    TFont font;
    g->EditorLook(g->Col(), g->Row(), color, &font);
    SetColor(color);
    SetFont(&font);
    lengthLimit_ = g->MaxEditLength();
    // Half a character left over from the last edit is forgotten. Otherwise the first byte typed
    // in this cell would be taken for its second half, or dropped as such.
    lead_ = 0;
    dropTrail_ = false;
    const AnsiString pw = g->PasswordChar();
    // Only the first byte of the grid's password text is used. Zero shows the text plainly, for
    // the other kinds and for an empty password text.
    SetPasswordChar(g->ActiveEditor() == edPassword && !pw.empty() ? pw[0] : char(0));
}

void TVekInplaceEdit::SelectOrEnd() {
    ZIzeDavudaVeda* g = Grid();
    if (g && g->Navigation()->EditSelectAll()) SelectAll();
    else SetSelStart(int(Text().size()));
}

// Judges the first byte of a typed character and may change its case in place; false drops it.
// With a limit of 10 and 9 bytes present, a Latin letter fits (9 + 1) and a Korean character does
// not (9 + 2). Text typed over a selection skips this limit test.
bool TVekInplaceEdit::FilterChar(AnsiString& Ch) {
    ZIzeDavudaVeda* g = Grid();
    if (!g) return true;
    const Byte b = Byte(Ch[0]);
    const bool lead = cp949::IsLeadByte(b);
    // The limit counts whole characters: a Korean one needs room for both its bytes.
    if (lengthLimit_ > 0 && SelLength() == 0 && b != 0x08 && b != 0x1B && b != '\r' &&
        int(Text().size()) + (lead ? 2 : 1) > lengthLimit_)
        return false;
    const TEditorType kind = g->ActiveEditor();
    // In the plain text kinds a line break passes before any case mapping. In other kinds it goes
    // on to their own rules.
    if (b == '\r' && g->Navigation()->LineFeedOnEnter() &&
        (kind == edNormal || kind == edCapital || kind == edMixedCase || kind == edLowerCase || kind == edUpperCase))
        return true;
    if (IsNumericKind(kind)) {
        // A Korean character can never be part of a number, so its first byte is refused here; the
        // caller then drops the second.
        if (lead) {
            if (kind != edFloat) MessageBeep(0);
            return false;
        }
        bool beep = false;
        const bool ok = NumericCharAllowed(kind, Ch[0], Text(), SelStart(), SelLength(), beep);
        if (beep) MessageBeep(0);
        return ok;
    }
    // Only single-byte characters are mapped. The second byte of a Korean character can have the
    // value of a Latin letter, and mapping it would turn the character into another.
    if (!lead && (kind == edCapital || kind == edUpperCase)) Ch[0] = cp949::UpperAscii(Ch[0]);
    else if (!lead && kind == edLowerCase) Ch[0] = cp949::LowerAscii(Ch[0]);
    return true;
}

// Returns true when the grid has taken the wheel message, with the grid's answer as the result.
// The caller must then not handle the message again.
bool PassWheelToGrid(ZIzeDavudaVeda* Grid, TMessage& Message) {
    if (Message.Msg != WM_MOUSEWHEEL || !Grid) return false;
    Message.Result = Grid->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return true;
}

void TVekInplaceEdit::WndProc(TMessage& Message) {
    ZIzeDavudaVeda* g = Grid();
    if (PassWheelToGrid(g, Message)) return;
    switch (Message.Msg) {
        case WM_CHAR: {
            // The keypad's decimal key is looked at only between characters: a second byte must
            // pass or be dropped unchanged.
            if (g && !lead_ && !dropTrail_) KeypadDecimalChar(Message, g->ExcelStyleDecimalSeparator());
            const Byte b = Byte(Message.WParam);
            // The flag is cleared by whichever character comes next, so it can swallow only the
            // Return that belongs to the refused key and not a later one.
            if (std::exchange(dropReturn_, false) && b == '\r') return;
            if (lead_) {
                // The second byte of a character whose first one passed: never case-mapped.
                lead_ = 0;
                TInplaceEdit::WndProc(Message);
                return;
            }
            // The first byte was refused, so the second goes too; alone it would enter the text as
            // a stray character.
            if (dropTrail_) {
                dropTrail_ = false;
                return;
            }
            if (b == '\r' && g && g->Navigation()->LineFeedOnEnter()) {
                const TEditorType k = g->ActiveEditor();
                if (k == edNormal || k == edCapital || k == edMixedCase || k == edLowerCase || k == edUpperCase) {
                    // A line break straight into the text; the grid hears nothing of it.
                    DefaultHandler(Message);
                    return;
                }
            }
            AnsiString ch(1, char(b));
            if (!FilterChar(ch)) {
                if (cp949::IsLeadByte(b)) dropTrail_ = true;
                return;
            }
            // Set only after the filter let the first byte through, so that the next WM_CHAR is
            // passed on unjudged. A refused first byte sets dropTrail_ instead.
            if (cp949::IsLeadByte(b)) lead_ = char(b);
            // The filter may have changed the case, so the mapped byte replaces the typed one
            // before the base class inserts it.
            Message.WParam = Byte(ch[0]);
            TInplaceEdit::WndProc(Message);
            return;
        }
        case WM_KEYDOWN:
            // A new key press ends the wait for the refused Return's character.
            dropReturn_ = false;
            if (g && KeyDownMessage(Word(Message.WParam), KeyShift(Message))) return;
            break;
        case WM_KILLFOCUS:
            // The base class deals with the loss first; KillFocus then decides whether the edit
            // ends.
            TInplaceEdit::WndProc(Message);
            KillFocus(reinterpret_cast<HWND>(Message.WParam));
            return;
        case WM_PASTE:
            Paste();
            return;
        case WM_COPY:
        case WM_CUT: {
            // A handler can forbid the action by clearing allow. Cutting also needs a cell that
            // may be modified, while copying does not.
            bool allow = true;
            if (g) {
                if (Message.Msg == WM_COPY && g->OnClipboardCopy) g->OnClipboardCopy(this, allow);
                if (Message.Msg == WM_CUT && g->OnClipboardCut) g->OnClipboardCut(this, allow);
            }
            if (!allow) return;
            if (Message.Msg == WM_COPY) CopyToClipboard();
            else if (!g || g->CanEditModify()) CutToClipboard();
            return;
        }
        default:
            break;
    }
    TInplaceEdit::WndProc(Message);
}

// Runs on WM_KEYDOWN, before the base class turns the message into KeyDown, and needs a grid. True
// swallows the key; false lets it go on to KeyDown and the base grid's handling.
bool TVekInplaceEdit::KeyDownMessage(Word Key, TShiftState Shift) {
    ZIzeDavudaVeda* g = Grid();
    switch (Key) {
        case VK_ESCAPE:
            // The old text returns before the edit is hidden, so the closing finds nothing new to
            // store.
            SetText(g->CellCache());
            g->HideInplaceEdit();
            return false;
        case VK_TAB:
            if (!g->Options().Contains(goTabs)) return false;
            // A refused text is replaced by the cell's own, and the Tab moves on all the same.
            if (!g->ValidateCell(Text())) {
                SetText(g->GetCurrentCell());
                SelectOrEnd();
            }
            g->HideInplaceEdit();
            g->TabEdit(Shift.Contains(ssShift));
            return true;
        case VK_UP:
        case VK_DOWN: {
            // Up leaves the cell only from the first line of the text and Down only from the last.
            // In a text of three lines with the caret on the second, both stay with the editor.
            if (Key == VK_UP ? LineFromChar(-1) != 0 : LineFromChar(-1) != LineCount() - 1) return false;
            {
                // The typed text is in the cell before it is judged, so a refusal below has to put
                // the starting text back in the cell as well as in the editor.
                TFlagScope<bool> lock(g->editLock_, true);
                g->SetCurrentCell(Text());
            }
            // Copied before the call, so the text to go back to is fixed whatever the judging does
            // to the field.
            const AnsiString start = g->validateStart_;
            if (!g->ValidateCell(Text())) {
                SetText(start);
                SelectOrEnd();
                Invalidate();
                g->SetCurrentCell(start);
                return true;
            }
            // The editor takes over what the judging ended with, which may differ from what was
            // typed.
            SetText(g->LastValidatedValue());
            return false;
        }
        case VK_RETURN: {
            // Here Return means a line break and not the end of the edit, so nothing is judged.
            // With both the setting and Ctrl, a return character is handed to KeyPress directly.
            if (g->Navigation()->LineFeedOnEnter() || Shift.Contains(ssCtrl)) {
                if (Shift.Contains(ssCtrl) && g->Navigation()->LineFeedOnEnter()) {
                    char k = '\r';
                    KeyPress(k);
                    return true;
                }
                return false;
            }
            const AnsiString start = g->validateStart_;
            if (!g->ValidateCell(Text())) {
                SetText(start);
                SelectOrEnd();
                Invalidate();
                // The WM_CHAR of this same key press is still to come. WndProc drops it, or the
                // refused Return would be acted on a second time.
                dropReturn_ = true;
                return true;
            }
            SetText(g->GetCurrentCell());
            return false;
        }
        case VK_HOME:
            // With Ctrl or Shift held the key is left wholly to the edit window, which uses it to
            // select or to move by its own rules.
            if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift)) SetSelStart(0);
            return false;
        case VK_END:
            if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift)) SetSelStart(int(Text().size()));
            return false;
        default:
            return false;
    }
}

void TVekInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    ZIzeDavudaVeda* g = Grid();
    // After a deletion KeyUp must not complete the word, or the part just removed would come
    // straight back.
    lookupActive_ = !(Key == VK_BACK || Key == VK_DELETE);
    if (g) {
        if (Key == VK_RETURN && !g->Navigation()->AllowCtrlEnter()) g->SetEditPending(false);
        if (Key == VK_RETURN && (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) &&
            g->SizeWhileTyping()->Height() && g->Multilinecells()) {
            // The line break being typed needs a line more in the row.
            const int lines = RorArar::LinesInText(Text() + "\r\n ", true);
            // The row is fitted to its contents while some cell of it has more lines than this
            // text will have. Otherwise the row is sized from this count: "a" plus a break and a
            // blank makes two lines.
            if (lines < g->MaxLinesInRow(g->Row())) g->AutoSizeRow(g->Row());
            else g->SizeToLines(g->Row(), lines, 2 * g->XYOffset().Y);
            g->InvalidateEditor();
            if (g->OnEndRowSize) g->OnEndRowSize(g, g->Row());
        }
        const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
        // An arrow walks out only with no selection, no modifier key and the caret already at that
        // end of the text.
        const bool walk = g->Navigation()->CursorWalkEditor() && plain && SelLength() == 0 &&
                          ((Key == VK_LEFT && SelStart() == 0) ||
                           (Key == VK_RIGHT && SelStart() == int(Text().size())));
        if (walk) {
            // Walking out of the text at either end moves editing to the neighbouring cell.
            if (!g->ValidateCell(Text())) {
                Key = 0;
                return;
            }
            // AdvanceEdit follows the grid's set direction, so left to right is put in for this
            // one move. The scope guard restores the old direction on leaving, also when an
            // exception passes through.
            const TAdvanceDirection dir = g->Navigation()->AdvanceDirection();
            g->Navigation()->SetAdvanceDirection(adLeftRight);
            auto restore = ScopeExit([&] { g->Navigation()->SetAdvanceDirection(dir); });
            g->HideInplaceEdit();
            g->AdvanceEdit(g->Col(), g->Row(), true, true, Key == VK_RIGHT);
            Key = 0;
            return;
        }
        if ((Key == VK_UP && LineFromChar(-1) != 0) || (Key == VK_DOWN && LineFromChar(-1) != LineCount() - 1))
            return;
    }
    // The base class may change Key, so the key and the current cell are kept to compare
    // afterwards.
    const Word key = Key;
    const TGridCoord at = g ? TGridCoord{g->Col(), g->Row()} : TGridCoord{-1, -1};
    // The key can set off grid code and handlers that destroy this editor. The guard is asked
    // before any member is used again.
    TControlFreeGuard guard(this);
    TInplaceEdit::KeyDown(Key, Shift);
    if (guard.Freed() || !g) return;
    // Up or Down judged the text (at message level) and found no row to go to.
    if ((key == VK_UP || key == VK_DOWN) && g->Col() == at.X && g->Row() == at.Y) g->GoOnEditingAfterJudged();
}

void TVekInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    // A horizontal arrow changes no text, so there is nothing to complete or to resize, and the
    // caret stays where it was put.
    if (Key == VK_LEFT || Key == VK_RIGHT) return;
    TInplaceEdit::KeyUp(Key, Shift);
    ZIzeDavudaVeda* g = Grid();
    if (!g) return;
    Complete();
    // The cell grows with its text while typing; the editor is laid over the grown cell.
    if (g->SizeWhileTyping()->Width()) {
        // The typed text is handed to the grid first, because the sizing below works from what the
        // grid holds.
        g->UpdateText();
        g->SizeToWidth(g->Col(), true);
        g->InvalidateEditor();
    }
    if (g->SizeWhileTyping()->Height() && wordWrap_) {
        g->UpdateText();
        g->AutoSizeRow(g->Row());
        g->InvalidateEditor();
        if (g->OnEndRowSize) g->OnEndRowSize(g, g->Row());
    }
    if (SelStart() > 0) g->EditProgress(Text(), TPoint{}, SelStart());
    // A text that starts with "=" switches the grid's cell select mode on. KillFocus switches it
    // off again.
    g->SetCellSelectMode(!Text().empty() && Text()[0] == '=');
}

void TVekInplaceEdit::KeyPress(char& Key) {
    ZIzeDavudaVeda* g = Grid();
    // A Return whose text is refused shows the cell's text again and is swallowed, so the edit
    // stays open.
    if (g && Key == '\r' && !g->Navigation()->LineFeedOnEnter() && !g->ValidateCell(Text())) {
        SetText(g->GetCurrentCell());
        Key = 0;
        return;
    }
    TInplaceEdit::KeyPress(Key);
    // A masked text without blanks and with the caret at its end counts as filled in. The grid
    // then gets a Return, as if the user had pressed it.
    if (g && Key && g->Navigation()->AdvanceAuto() && IsMasked() && Text().find(' ') == AnsiString::npos &&
        SelStart() == int(Text().size())) {
        char enter = '\r';
        g->KeyPress(enter);
    }
}

void TVekInplaceEdit::Change() {
    ZIzeDavudaVeda* g = Grid();
    if (g && g->ActiveEditor() == edMixedCase) {
        const AnsiString t = Text(), shifted = RorArar::ShiftCase(t);
        if (shifted != t) {
            // SetText comes back into this method. The nested call finds the text equal to its
            // shifted form and goes on to report it, which relies on ShiftCase leaving its own
            // result unchanged. The caret is kept because new text would move it.
            const int pos = SelStart();
            SetText(shifted);
            SetSelStart(pos);
            SetModified(true);
            return;  // the rewrite reported the change
        }
    }
    TInplaceEdit::Change();
    if (g && g->OnEditChange) g->OnEditChange(g, g->Col(), g->Row(), Text());
}

bool TVekInplaceEdit::WantsKey(Word Key, TShiftState Shift) const {
    ZIzeDavudaVeda* g = Grid();
    if (Key == VK_TAB) return g && g->Options().Contains(goTabs);
    if (Key == VK_RETURN || Key == VK_ESCAPE) return true;
    return TInplaceEdit::WantsKey(Key, Shift);
}

void TVekInplaceEdit::Complete() {
    ZIzeDavudaVeda* g = Grid();
    // Completion needs the caret with no selection, so a suggestion that is still selected is not
    // completed again.
    if (!lookupActive_ || SelLength() > 0 || !g->Lookup() || g->LookupItems()->Count() == 0) return;
    const AnsiString text = Text();
    const AnsiString prefix = text.substr(0, std::size_t(SelStart()));
    if (prefix.empty()) return;
    const bool cs = g->LookupCaseSensitive();
    const AnsiString p = cs ? prefix : cp949::Upper(prefix);
    for (int i = 0; i < g->LookupItems()->Count(); ++i) {
        const AnsiString item = g->LookupItems()->Get(i);
        const AnsiString cmp = cs ? item : cp949::Upper(item);
        // The first match in the list's order wins. With "Se" typed and the item "Seoul", the text
        // becomes "Seoul" with "oul" selected, so the next character typed replaces the
        // suggestion. What the user typed keeps its own case.
        if (cmp.compare(0, p.size(), p) != 0) continue;
        const AnsiString rest = cp949::CutToWidth(item.substr(prefix.size()), 255);
        SetText(prefix + rest);
        SetSelStart(int(prefix.size()));
        SetSelLength(int(rest.size()));
        return;
    }
}

void TVekInplaceEdit::Paste() {
    ZIzeDavudaVeda* g = Grid();
    if (!g || !g->CanEditModify()) return;
    AnsiString v = Clipboard()->AsText();
    // A one-line editor takes the first cell of pasted text; a multi-line one all of it.
    v = InsertedPart(v);
    bool allow = true;
    if (g->OnClipboardPaste) g->OnClipboardPaste(this, allow);
    if (!allow) return;
    if (g->OnClipboardBeforePasteCell) g->OnClipboardBeforePasteCell(this, g->Col(), g->Row(), v, allow);
    if (!allow) return;
    // The limit is judged after the handlers, and a text that does not fit is refused whole, not
    // cut. With a limit of 10 and 8 bytes of which 3 are selected, 5 bytes fit (8 - 3 + 5) and 6
    // do not.
    if (lengthLimit_ > 0 && int(v.size()) > lengthLimit_) return;
    const AnsiString text = Text();
    const int start = SelStart(), len = SelLength();
    if (lengthLimit_ > 0 && int(text.size()) - len + int(v.size()) > lengthLimit_) return;
    switch (g->ActiveEditor()) {
        case edNumeric: case edPositiveNumeric:
            if (RorArar::IsType(v) != RorArar::atNumeric) return;
            break;
        case edFloat:
            if (RorArar::IsType(v) != RorArar::atNumeric && RorArar::IsType(v) != RorArar::atFloat) return;
            break;
        case edMixedCase: v = RorArar::ShiftCase(v); break;
        case edLowerCase: v = cp949::Lower(v); break;
        case edUpperCase: v = cp949::Upper(v); break;
        default: break;
    }
    SetSelText(v);
    g->SetEditCell(Text());
    // A paste over a selection leaves the new text selected. At a bare caret, 3 bytes pasted at
    // position 4 leave the caret at 7.
    if (len > 0) {
        SetSelStart(start);
        SetSelLength(int(v.size()));
    } else {
        SetSelStart(start + int(v.size()));
    }
}

void TVekInplaceEdit::KillFocus(HWND NewFocus) {
    ZIzeDavudaVeda* g = Grid();
    if (!g) return;
    // A character still waiting to open an edit must not be carried into the next one.
    g->startChar_.clear();
    // A box the cell's judgement shows takes the focus for its answer: the edit is the
    // judgement's to end, and the box gives the focus back to the editor.
    if (g->validating_) return;
    // Only a text the list does not have yet is added, so leaving the same value twice makes no
    // duplicate.
    if (g->LookupHistory() && !Text().empty() && g->LookupItems()->IndexOf(Text()) < 0)
        g->LookupItems()->Add(Text());
    g->SetCellSelectMode(false);
    // A null handle, as when another application takes the focus, counts as leaving the grid and
    // ends the edit.
    const bool toGrid = g->HandleAllocated() && NewFocus == g->Handle();
    if (!toGrid) g->EndInplaceEditForFocusLoss();
    // Otherwise the focus went to the grid: a click on another cell before its press, which
    // moves the current cell and judges what was typed, or a press on the scroll bar, after
    // which the edit goes on (hidden with its cell out of view, the editor takes the keys
    // typed on the grid). Either way the editor keeps what was typed.
    g->EditProgress(Text(), TPoint{-1, -1}, -1);
    g->DoneEditing();
}

// ---- Editor controls ---------------------------------------------------------------------

namespace {
// Gives the real column behind the displayed one. The control editors below pass it to their
// events and to the wide cell store; rows need no such mapping.
int RealCol(ZIzeDavudaVeda* g) { return g->RemapCol(g->Col()); }

// Tab with goTabs closes the edit and moves on; true when it did.
bool TabOn(ZIzeDavudaVeda* g, Word Key, TShiftState Shift) {
    if (Key != VK_TAB || !g->Options().Contains(goTabs)) return false;
    // The edit is closed before the focus moves, and TabEdit comes last so that it opens the next
    // cell from a grid that is free again.
    g->HideInplaceEdit();
    if (g->HandleAllocated() && g->CanFocus()) g->SetFocus();
    g->TabEdit(Shift.Contains(ssShift));
    return true;
}

// The end of every leaving key: Tab moves on, any other key goes to DoneInplaceEdit.
void LeaveCell(ZIzeDavudaVeda* g, Word& Key, TShiftState Shift) {
    // Callers must have stored and judged the text by now. Key is cleared so that nobody acts on
    // it a second time.
    if (!TabOn(g, Key, Shift)) g->DoneInplaceEdit(Key, Shift);
    Key = 0;
}

bool WantsLeaving(ZIzeDavudaVeda* g, Word Key) {
    return Key == VK_RETURN || (Key == VK_TAB && g->Options().Contains(goTabs));
}
}  // namespace

// TGridCombo

TGridCombo::TGridCombo(TComponent* AOwner) : TZEGComboBox(AOwner), grid_(GridOwner(AOwner)) {
    SetButtonWidth(16);
}

void TGridCombo::KeyDown(Word& Key, TShiftState Shift) {
    const bool listLike = Style() == csDropDownList || DroppedDown();
    // A pick-only or open list has no use for Left and Right, so they leave the cell and Up and
    // Down choose an item. An editable closed box keeps Left and Right for its caret, and there
    // Up, Down, Page Up, Page Down and End leave.
    bool leaving = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE;
    if (listLike) leaving = leaving || Key == VK_LEFT || Key == VK_RIGHT;
    else leaving = leaving || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_UP || Key == VK_DOWN;
    if (Key == VK_DOWN && Shift.Contains(ssAlt)) leaving = false;
    LookupActive = Key != VK_BACK && Key != VK_DELETE;
    if (!leaving) {
        // Alt+Down is the box's own: it opens the list.
        if (listLike && (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt)) {
            // The list's own keys: the next or the previous item, a choice as a pick is.
            const int i = ItemIndex() + (Key == VK_DOWN ? 1 : -1);
            Key = 0;
            // The choice stops at both ends and does not wrap: from the last of five items, index
            // 5 is refused.
            if (i >= 0 && i < Items()->Count()) {
                SetItemIndex(i);
                // Windows sends no notification for a selection set by code, so the grid is told
                // here as if the user had picked the item.
                Notify(CBN_SELCHANGE);
            }
            return;
        }
        TZEGComboBox::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE && wide_) {
        // The cell's own UTF-16 text.
        const WideString cell = grid_->GetWideCells(RealCol(grid_), grid_->Row());
        // A pick-only list cannot take free text, so the cell's value is looked up among the
        // items; without a match the selection stays as it is.
        if (Style() == csDropDownList) {
            if (const int i = GetWideItems()->IndexOf(cell); i >= 0) SetItemIndex(i);
        } else {
            PutWideText(cell);
        }
    } else if (Key == VK_ESCAPE) {
        const AnsiString cell = grid_->GetCurrentCell();
        SetText(cell);
        if (const int i = Items()->IndexOf(cell); i >= 0) SetItemIndex(i);
    }
    // A refused value keeps the box open and the key is swallowed. The wide box does not go
    // through this check.
    if (!wide_ && (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) &&
        !grid_->WriteAndValidate(this)) {
        Key = 0;
        return;
    }
    if (!wide_ && TabOn(grid_, Key, Shift)) {
        Key = 0;
        return;
    }
    Word k = Key;
    // The list-like box is hidden before the grid moves. Left and Right have then done their move,
    // so k is cleared and DoneInplaceEdit does not move a second time.
    if (listLike) {
        grid_->HideInplaceEdit();
        if (k == VK_LEFT || k == VK_RIGHT) {
            Word move = k;
            grid_->GridKeyDown(move, Shift);
        }
        if (k == VK_PRIOR || k == VK_NEXT || k == VK_LEFT || k == VK_RIGHT || k == VK_UP || k == VK_DOWN) k = 0;
    }
    const bool escape = Key == VK_ESCAPE;
    // DoneInplaceEdit can lead to this box being destroyed, and grid_ is a member of it, so the
    // guard is asked before the cell is restored.
    TControlFreeGuard guard(this);
    grid_->DoneInplaceEdit(k, Shift);
    // A pick-only list cannot show a text it lacks: Esc gives the cell its text back.
    if (escape && !guard.Freed()) grid_->RestoreCache();
    Key = 0;
}

void TGridCombo::KeyPress(char& Key) {
    if (Key == '\r' && OnReturnKey) OnReturnKey(this);
    if (Key == '\r' || Key == '\t') {
        Key = 0;
        return;
    }
    // A typed letter can pick another item. Comparing the index before and after shows whether the
    // grid has to be told.
    const int old = ItemIndex();
    TZEGComboBox::KeyPress(Key);
    if (ItemIndex() != old) Notify(CBN_SELCHANGE);
}

void TGridCombo::Notify(Word Code) {
    // The grid hears its editor as a parent window hears a combo box; the wide one it ignores.
    if (wide_) return;
    // The code goes in the high word, where WM_COMMAND carries it: CBN_SELCHANGE, which is 1,
    // becomes 0x10000. The control identifier in the low word stays 0.
    grid_->Perform(WM_COMMAND, WPARAM(Code) << 16, LPARAM(HandleAllocated() ? Handle() : nullptr));
}

void TGridCombo::KeyUp(Word& Key, TShiftState Shift) {
    if (Key != VK_RETURN) TZEGComboBox::KeyUp(Key, Shift);
    if (!LookupActive || !grid_->Lookup()) return;
    const AnsiString text = Text();
    const AnsiString prefix = text.substr(0, std::size_t(SelStart()));
    if (prefix.empty()) return;
    const bool cs = grid_->LookupCaseSensitive();
    auto complete = [&](const AnsiString& item) {
        const AnsiString rest = cp949::CutToWidth(item.substr(prefix.size()), 255);
        SetText(prefix + rest);
        SetEditSel(int(prefix.size()), int(prefix.size() + rest.size()));
    };
    // The box's own items come before the grid's lookup list. A match among them also becomes the
    // selected item.
    if (const int i = FindPrefix(prefix, cs); i >= 0) {
        const AnsiString item = Items()->Get(i);
        // The index is set before the text, since selecting an item replaces the text and would
        // undo the completion's selection.
        SetItemIndex(i);
        complete(item);
        return;
    }
    if (wide_) return;
    const AnsiString p = cs ? prefix : cp949::Upper(prefix);
    TStrings* look = grid_->LookupItems();
    for (int i = 0; i < look->Count(); ++i) {
        const AnsiString item = look->Get(i);
        if ((cs ? item : cp949::Upper(item)).compare(0, p.size(), p) == 0) {
            complete(item);
            return;
        }
    }
}

void TGridCombo::DoExit() {
    // The text is remembered before the edit is hidden, while the box still holds what was typed.
    if (grid_->LookupHistory() && !Text().empty() && Items()->IndexOf(Text()) < 0) Items()->Add(Text());
    grid_->HideInplaceEdit();
    TZEGComboBox::DoExit();
}

void TGridCombo::Change() {
    TZEGComboBox::Change();
    if (!wide_ && grid_->OnEditChange) grid_->OnEditChange(grid_, RealCol(grid_), grid_->Row(), Text());
}

bool TGridCombo::WantsKey(Word Key, TShiftState Shift) const {
    return WantsLeaving(grid_, Key) || Key == VK_ESCAPE || TZEGComboBox::WantsKey(Key, Shift);
}

void TGridCombo::WndProc(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        // The box's own notifications reach the grid first, as its parent.
        const Word code = Message.WParamHi();
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_CLOSEUP) {
            // The grid's handlers may destroy the box, so its own handling goes on only if it is
            // still there.
            TControlFreeGuard guard(this);
            Notify(code);
            if (guard.Freed()) return;
        }
    }
    if (Message.Msg == WM_MOUSEWHEEL) {
        // One wheel message moves one item whatever its size: -120 goes to the next item and 120
        // to the previous one, stopping at the ends. Unlike the other editors here, this box keeps
        // the wheel from the grid.
        const short delta = short(HiWord(Message.WParam));
        const int old = ItemIndex();
        if (delta < 0 && old < Items()->Count() - 1) SetItemIndex(old + 1);
        else if (delta > 0 && old > 0) SetItemIndex(old - 1);
        if (ItemIndex() != old && ItemIndex() >= 0) Notify(CBN_SELCHANGE);
        Message.Result = 0;
        return;
    }
    TZEGComboBox::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridCombo::SizeDropDownWidth() {
    int w = Width();
    const bool scrolls = DropDownCount() < Items()->Count();
    TCanvas* c = grid_->Canvas();
    // The texts are measured with the grid's font, so it has to be on the canvas before the loop.
    c->SetFont(grid_->Font());
    for (int i = 0; i < Items()->Count(); ++i) {
        const int t = c->TextWidth(Items()->Get(i));
        // The width only grows. With a scroll bar, a box 100 wide and a text of 90 give 115, as
        // 100 - 25 is less than 90. Without one, 90 still fits and a text of 97 gives 105.
        if (scrolls && w - 25 < t) w = t + 25;
        else if (!scrolls && w - 5 < t) w = t + 8;
    }
    SetDropWidth(w);
}

TGridUniCombo::TGridUniCombo(TComponent* AOwner) : TGridCombo(AOwner) {
    // The flag turns off the grid notifications, OnEditChange and the check on leaving, and makes
    // Esc read the cell's wide text.
    wide_ = true;
    MakeUnicode();
}

WideString TGridUniCombo::WideText() const { return GetWideText(); }
void TGridUniCombo::SetWideText(const WideString& Value) { PutWideText(Value); }

// TGridSpin

TGridSpin::TGridSpin(TComponent* AOwner) : TZegSpinEdit(AOwner), grid_(GridOwner(AOwner)) {
    SetMaxValue(100);
    SetMinValue(0);
    SetIncrement(1);
    SetBorderStyle(bsNone);
}

void TGridSpin::KeyDown(Word& Key, TShiftState Shift) {
    const bool numeric = SpinType() == sptNormal || SpinType() == sptFloat;
    if (numeric && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END)) {
        if (SpinType() == sptNormal) {
            // The sum is made in 64 bits, so a value near the int limit cannot overflow. A step
            // past a bound is dropped, not cut to it: from 98 with a step of 5 and a maximum of
            // 100 the value stays 98.
            const long long v = Value();
            if (Key == VK_PRIOR && v + Increment() <= MaxValue()) SetValue(int(v + Increment()));
            else if (Key == VK_NEXT && v - Increment() >= MinValue()) SetValue(int(v - Increment()));
            else if (Key == VK_END) SetValue(MinValue());
            else if (Key == VK_HOME) SetValue(MaxValue());
        } else {
            const double v = FloatValue();
            if (Key == VK_PRIOR && v + IncrementFloat() <= MaxFloatValue()) SetFloatValue(v + IncrementFloat());
            else if (Key == VK_NEXT && v - IncrementFloat() >= MinFloatValue()) SetFloatValue(v - IncrementFloat());
            else if (Key == VK_END) SetFloatValue(MinFloatValue());
            else if (Key == VK_HOME) SetFloatValue(MaxFloatValue());
        }
        if (grid_->OnSpinClick) grid_->OnSpinClick(grid_, RealCol(grid_), grid_->Row(), Value(), Key == VK_PRIOR || Key == VK_HOME);
        Key = 0;
        return;
    }
    if (!(Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_UP || Key == VK_DOWN)) {
        TZegSpinEdit::KeyDown(Key, Shift);
        return;
    }
    // Esc puts the old text back and skips the check. The other leaving keys must pass it, or the
    // edit stays open.
    if (Key == VK_ESCAPE) SetText(grid_->CellCache());
    else if (!grid_->WriteAndValidate(this)) {
        Key = 0;
        return;
    }
    LeaveCell(grid_, Key, Shift);
}

void TGridSpin::Load(TZegSpinType Type, const AnsiString& Text) {
    {
        // Switching the type can change the shown text. loading_ keeps Change from reporting that
        // to the application. The type comes first, so the text is set under the type it is meant
        // for.
        TFlagScope<bool> quiet(loading_, true);
        SetSpinType(Type);
    }
    SetText(Text);
}

void TGridSpin::KeyPress(char& Key) {
    // Esc's character follows the key that closed the edit: no refusal to sound for it.
    if (Key == '\t' || Key == '\r' || Key == 0x1B) {
        Key = 0;
        return;
    }
    TZegSpinEdit::KeyPress(Key);
}

void TGridSpin::SpinEvent(bool Up) {
    // Each type has its own event, carrying the value in that type and the real column.
    const int c = RealCol(grid_), r = grid_->Row();
    switch (SpinType()) {
        case sptNormal: if (grid_->OnSpinClick) grid_->OnSpinClick(grid_, c, r, Value(), Up); break;
        case sptFloat: if (grid_->OnFloatSpinClick) grid_->OnFloatSpinClick(grid_, c, r, FloatValue(), Up); break;
        case sptDate: if (grid_->OnDateSpinClick) grid_->OnDateSpinClick(grid_, c, r, DateValue(), Up); break;
        case sptTime: if (grid_->OnTimeSpinClick) grid_->OnTimeSpinClick(grid_, c, r, TimeValue(), Up); break;
    }
}

void TGridSpin::UpClick(TObject* Sender) {
    // The base class moves the value first, so the event reports the new one.
    TZegSpinEdit::UpClick(Sender);
    SpinEvent(true);
}

void TGridSpin::DownClick(TObject* Sender) {
    TZegSpinEdit::DownClick(Sender);
    SpinEvent(false);
}

void TGridSpin::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TZegSpinEdit::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridSpin::DoExit() {
    grid_->HideInplaceEdit();
    TZegSpinEdit::DoExit();
}

void TGridSpin::Change() {
    TZegSpinEdit::Change();
    if (!loading_ && grid_->OnEditChange) grid_->OnEditChange(grid_, RealCol(grid_), grid_->Row(), Text());
}

bool TGridSpin::WantsKey(Word Key, TShiftState Shift) const {
    return WantsLeaving(grid_, Key) || Key == VK_ESCAPE || TZegSpinEdit::WantsKey(Key, Shift);
}

// TGridEditBtn

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TZegEditBtn(AOwner), grid_(GridOwner(AOwner)) {
    SetBorderStyle(bsNone);
}

void TGridEditBtn::ClickButton() {
    AnsiString s = Text();
    // The text goes in by reference and comes back with whatever the grid's handler made of it.
    grid_->EllipsClick(s);
    SetText(s);
    SelectAll();
    Invalidate();
}

void TGridEditBtn::KeyDown(Word& Key, TShiftState Shift) {
    // With Ctrl held the keys stay with the control and do not leave the cell.
    const bool leaving = !Shift.Contains(ssCtrl) &&
                         (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
                          Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN);
    if (!leaving) {
        TZegEditBtn::KeyDown(Key, Shift);
        return;
    }
    // The base KeyDown is skipped for leaving keys, so the application's handler is called here.
    // It can keep the edit open by setting Key to 0.
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key == 0) return;
    if (Key == VK_ESCAPE) SetText(grid_->GetCurrentCell());
    if ((Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) && !grid_->WriteAndValidate(this)) {
        Key = 0;
        return;
    }
    LeaveCell(grid_, Key, Shift);
}

void TGridEditBtn::KeyPress(char& Key) {
    if (Key == '\r') {
        Key = 0;
        return;
    }
    const TEditorType kind = grid_->ActiveEditor();
    if (kind == edNumericEditBtn || kind == edFloatEditBtn) {
        // The two numeric button kinds refuse a Korean first byte before the character rule, which
        // looks at single bytes only. Other kinds go straight to the base class.
        if (cp949::IsLeadByte(Byte(Key))) {
            Key = 0;
            return;
        }
        bool beep = false;
        if (!NumericCharAllowed(kind, Key, Text(), SelStart(), SelLength(), beep)) {
            if (beep) MessageBeep(0);
            Key = 0;
            return;
        }
    }
    TZegEditBtn::KeyPress(Key);
}

void TGridEditBtn::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TZegEditBtn::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridEditBtn::DoExit() {
    grid_->HideInplaceEdit();
    TZegEditBtn::DoExit();
}

void TGridEditBtn::Change() {
    TZegEditBtn::Change();
    if (grid_->OnEditChange) grid_->OnEditChange(grid_, RealCol(grid_), grid_->Row(), Text());
}

bool TGridEditBtn::WantsKey(Word Key, TShiftState Shift) const {
    return WantsLeaving(grid_, Key) || Key == VK_ESCAPE || TZegEditBtn::WantsKey(Key, Shift);
}

// TGridUnitEditBtn

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TZegUnitEditBtn(AOwner), grid_(GridOwner(AOwner)) {
    SetBorderStyle(bsNone);
}

void TGridUnitEditBtn::KeyDown(Word& Key, TShiftState Shift) {
    if (!(Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
          Key == VK_UP || Key == VK_DOWN)) {
        TZegUnitEditBtn::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        AnsiString number, unit;
        // The cell keeps number and unit as one text, so Esc has to split the old text and restore
        // both parts.
        SplitNumberUnit(grid_->CellCache(), number, unit);
        SetText(number);
        SetUnitID(unit);
    }
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        // The number alone is judged; the unit joins it when the edit closes.
        const AnsiString text = Text();
        // The number is put in the cell before it is judged. After a refusal the number is read
        // back from the cell, and the unit chosen in the control is left alone.
        grid_->SetCurrentCell(text);
        if (!grid_->ValidateCell(text)) {
            AnsiString number, unit;
            SplitNumberUnit(grid_->GetCurrentCell(), number, unit);
            SetText(number);
            Key = 0;
            return;
        }
    }
    LeaveCell(grid_, Key, Shift);
}

void TGridUnitEditBtn::KeyPress(char& Key) {
    if (Key == '\r') {
        Key = 0;
        return;
    }
    TZegUnitEditBtn::KeyPress(Key);
}

void TGridUnitEditBtn::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TZegUnitEditBtn::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridUnitEditBtn::DoExit() {
    grid_->HideInplaceEdit();
    TZegUnitEditBtn::DoExit();
}

bool TGridUnitEditBtn::WantsKey(Word Key, TShiftState Shift) const {
    return WantsLeaving(grid_, Key) || Key == VK_ESCAPE || TZegUnitEditBtn::WantsKey(Key, Shift);
}

// The wide editors

template <class Base>
TGridWideEdit<Base>::TGridWideEdit(TComponent* AOwner) : Base(AOwner), grid_(GridOwner(AOwner)) {
    // The base class depends on the template parameter, so its members need the Base:: prefix to
    // be found.
    Base::SetBorderStyle(bsNone);
}

template <class Base>
AnsiString TGridWideEdit<Base>::ClassName() const {
    if constexpr (std::is_same_v<Base, TZegUniMemo>) return "TGridUniMemo";
    else if constexpr (std::is_same_v<Base, TZegUniEditBtn>) return "TGridUniEditBtn";
    else return "TGridUniEdit";
}

template <class Base>
bool TGridWideEdit<Base>::Leaves(Word Key) const {
    // The memo keeps Return, Up and Down for its own lines; only Tab and Esc leave it.
    if constexpr (std::is_same_v<Base, TZegUniMemo>) return Key == VK_TAB || Key == VK_ESCAPE;
    else return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_UP || Key == VK_DOWN;
}

template <class Base>
void TGridWideEdit<Base>::KeyDown(Word& Key, TShiftState Shift) {
    if (!Leaves(Key)) {
        Base::KeyDown(Key, Shift);
        return;
    }
    const int c = grid_->RemapCol(grid_->Col()), r = grid_->Row();
    if (Key == VK_ESCAPE) {
        Base::SetWideText(grid_->GetWideCells(c, r));
    } else {
        const WideString w = Base::WideText();
        // The wide text is stored first and judged after. On a refusal the editor is filled again
        // from the cell, with the caret at the end, and stays open.
        grid_->SetWideCells(c, r, w);
        if (!grid_->ValidateCellWide(w)) {
            Base::SetWideText(grid_->GetWideCells(c, r));
            Base::SetSelStart(int(Base::Text().size()));
            Key = 0;
            return;
        }
    }
    LeaveCell(grid_, Key, Shift);
}

template <class Base>
void TGridWideEdit<Base>::KeyPress(char& Key) {
    // The memo needs the return character for a new line; the one-line editors swallow it.
    if (Key == '\t' || (Key == '\r' && !std::is_same_v<Base, TZegUniMemo>)) {
        Key = 0;
        return;
    }
    Base::KeyPress(Key);
}

template <class Base>
void TGridWideEdit<Base>::DoEnter() {
    Base::DoEnter();
    // As the text editor: all of the text selected, or the caret after it (the memo too,
    // which by itself would keep its caret at the start of its new text).
    if (grid_->Navigation()->EditSelectAll()) Base::SelectAll();
    else Base::SetSelStart(int(Base::Text().size()));
}

template <class Base>
void TGridWideEdit<Base>::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    Base::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

template <class Base>
void TGridWideEdit<Base>::DoExit() {
    grid_->HideInplaceEdit();
    Base::DoExit();
}

template <class Base>
bool TGridWideEdit<Base>::WantsKey(Word Key, TShiftState Shift) const {
    if (Key == VK_TAB) return grid_->Options().Contains(goTabs);
    if (Key == VK_ESCAPE || Key == VK_RETURN) return true;
    return Base::WantsKey(Key, Shift);
}

// The template's bodies are in this source file, so other files can link only to the classes
// instantiated here. A further base needs its own line here and a look at ClassName and Leaves.
template class TGridWideEdit<TZegUniEdit>;
template class TGridWideEdit<TZegUniEditBtn>;
template class TGridWideEdit<TZegUniMemo>;

// TGridDatePicker

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TDateTimePicker(AOwner), grid_(GridOwner(AOwner)) {}

void TGridDatePicker::KeyDown(Word& Key, TShiftState Shift) {
    const bool leaving = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
                         Key == VK_NEXT || Key == VK_END;
    // With the calendar down only a Tab that the grid itself uses leaves the cell.
    const bool tabs = Key == VK_TAB && grid_->Options().Contains(goTabs);
    // While the calendar is down its keys are the calendar's.
    if (!leaving || (DroppedDown() && !tabs)) {
        TDateTimePicker::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) SetDateTime(Loaded);
    // A date equal to the loaded one is neither written nor judged, so opening a cell and leaving
    // it does not rewrite its text.
    if ((Key == VK_TAB || Key == VK_RETURN) && double(DateTime()) != double(Loaded) &&
        !grid_->WriteAndValidate(this)) {
        Key = 0;
        return;
    }
    LeaveCell(grid_, Key, Shift);
}

void TGridDatePicker::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TDateTimePicker::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridDatePicker::DoExit() {
    grid_->HideInplaceEdit();
    TDateTimePicker::DoExit();
}

bool TGridDatePicker::WantsKey(Word Key, TShiftState Shift) const {
    return WantsLeaving(grid_, Key) || Key == VK_ESCAPE || TDateTimePicker::WantsKey(Key, Shift);
}

// TGridCheckBox

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TCheckBox(AOwner), grid_(GridOwner(AOwner)) {}

void TGridCheckBox::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) {
        // The box is toggled here, once; its window would toggle it again on the release.
        SetChecked(!Checked());
        Key = 0;
        return;
    }
    const bool leaving = Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END ||
                         Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN;
    if (!leaving) {
        TCheckBox::KeyDown(Key, Shift);
        return;
    }
    // The key is copied and cleared first. After the box is hidden, Return advances the edit and
    // Up or Down moves the grid, while the other leaving keys only close.
    const Word k = Key;
    Key = 0;
    grid_->HideInplaceEdit();
    if (grid_->HandleAllocated() && grid_->CanFocus()) grid_->SetFocus();
    if (k == VK_RETURN) {
        grid_->AdvanceEdit(grid_->Col(), grid_->Row(), false, true, true);
    } else if (k == VK_UP || k == VK_DOWN) {
        Word move = k;
        grid_->GridKeyDown(move, Shift);
    }
}

void TGridCheckBox::KeyPress(char& Key) {
    // KeyDown has already used the space for the toggle, so its character is swallowed here and
    // its release in KeyUp.
    if (Key == ' ') {
        Key = 0;
        return;
    }
    TCheckBox::KeyPress(Key);
}

void TGridCheckBox::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) {
        Key = 0;
        return;
    }
    TCheckBox::KeyUp(Key, Shift);
}

void TGridCheckBox::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TCheckBox::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridCheckBox::DoExit() {
    grid_->HideInplaceEdit();
    TCheckBox::DoExit();
}

bool TGridCheckBox::WantsKey(Word Key, TShiftState Shift) const {
    // Its leaving keys must reach it: the form would take the arrows for its own moves.
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || (Key >= VK_LEFT && Key <= VK_DOWN)) return true;
    return WantsLeaving(grid_, Key) || TCheckBox::WantsKey(Key, Shift);
}

// TGridButton

TGridButton::TGridButton(TComponent* AOwner) : TButton(AOwner), grid_(GridOwner(AOwner)) {}

void TGridButton::Close() {
    grid_->HideInplaceEdit();
    if (grid_->HandleAllocated() && grid_->CanFocus()) grid_->SetFocus();
}

void TGridButton::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
        // The key is copied before Key is cleared, and the button is closed before the grid moves,
        // so the move does not start from an open edit.
        Word move = Key;
        Key = 0;
        Close();
        grid_->GridKeyDown(move, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
        grid_->RestoreCache();
        // GridKeyDown takes the key by reference, so a variable is needed to hand it the Esc.
        Word esc = VK_ESCAPE;
        grid_->GridKeyDown(esc, Shift);
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TGridButton::Click() {
    AnsiString s = Caption();
    // The caption serves as the text: the handler may change it, and the new caption is in place
    // before the base class reports the click.
    grid_->EllipsClick(s);
    SetCaption(s);
    TButton::Click();
}

void TGridButton::WndProc(TMessage& Message) {
    if (PassWheelToGrid(grid_, Message)) return;
    TButton::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TGridButton::DoExit() {
    grid_->HideInplaceEdit();
    TButton::DoExit();
}

bool TGridButton::WantsKey(Word Key, TShiftState Shift) const {
    // Return and Tab are not claimed, because KeyDown has no case of its own for them. The keys
    // claimed below are those it handles.
    if (Key == VK_RETURN || Key == VK_TAB) return false;
    return Key == VK_ESCAPE || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

// The inline editors of mini-HTML cells

TControlEdit::TControlEdit(TComponent* AOwner) : TEdit(AOwner), grid_(GridOwner(AOwner)) {
    SetBorderStyle(bsNone);
}

void TControlEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) {
        const Word k = Key;
        Key = 0;
        // The first argument is false for Esc alone and true for Tab and Return. The key is copied
        // and cleared beforehand, so nothing is left to do once ControlExit has closed the
        // control.
        grid_->ControlExit(k != VK_ESCAPE, k, Shift);
        return;
    }
    TEdit::KeyDown(Key, Shift);
}

void TControlEdit::KeyPress(char& Key) {
    // The characters of the three leaving keys arrive after the key itself and must not reach the
    // edit, which would beep at them.
    if (Key == '\t' || Key == '\r' || Key == 0x1B) {
        Key = 0;
        return;
    }
    TEdit::KeyPress(Key);
}

bool TControlEdit::WantsKey(Word Key, TShiftState Shift) const {
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || TEdit::WantsKey(Key, Shift);
}

TControlCombo::TControlCombo(TComponent* AOwner) : TComboBox(AOwner), grid_(GridOwner(AOwner)) {}

void TControlCombo::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) {
        const Word k = Key;
        Key = 0;
        // As in the inline text editor, Esc passes false. There is no test for an open list, so
        // these keys leave the cell then too.
        grid_->ControlExit(k != VK_ESCAPE, k, Shift);
        return;
    }
    TComboBox::KeyDown(Key, Shift);
}

void TControlCombo::KeyPress(char& Key) {
    if (Key == '\t' || Key == '\r' || Key == 0x1B) {
        Key = 0;
        return;
    }
    TComboBox::KeyPress(Key);
}

bool TControlCombo::WantsKey(Word Key, TShiftState Shift) const {
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || TComboBox::WantsKey(Key, Shift);
}

// ---- The set of editors --------------------------------------------------------------------

namespace {
template <class C>
C* MakeEditor(ZIzeDavudaVeda* Grid) {
    // The grid is the owner, which GridOwner checks in the constructor and which makes the grid
    // responsible for freeing the control.
    C* c = new C(Grid);
    c->SetVisible(false);
    // Hidden and disabled before it gets its parent, the control neither shows up in the grid nor
    // takes the focus until an edit needs it.
    c->SetEnabled(false);
    c->SetParent(Grid);
    return c;
}
}  // namespace

// DatePicker is null where HasComCtl470 is false, so it has to be tested before use; the other
// editors are made in each case.
TGridEditors::TGridEditors(ZIzeDavudaVeda* Grid)
    : Combo(MakeEditor<TGridCombo>(Grid)),
      UniCombo(MakeEditor<TGridUniCombo>(Grid)),
      Spin(MakeEditor<TGridSpin>(Grid)),
      EditBtn(MakeEditor<TGridEditBtn>(Grid)),
      UnitEditBtn(MakeEditor<TGridUnitEditBtn>(Grid)),
      UniEdit(MakeEditor<TGridUniEdit>(Grid)),
      UniEditBtn(MakeEditor<TGridUniEditBtn>(Grid)),
      UniMemo(MakeEditor<TGridUniMemo>(Grid)),
      DatePicker(DarAvod::HasComCtl470 ? MakeEditor<TGridDatePicker>(Grid) : nullptr),
      CheckBox(MakeEditor<TGridCheckBox>(Grid)),
      Button(MakeEditor<TGridButton>(Grid)),
      ControlEdit(MakeEditor<TControlEdit>(Grid)),
      ControlCombo(MakeEditor<TControlCombo>(Grid)) {
    const bool xp = Grid->themesInUse_;
    // The flat look is for a grid without themes.
    Combo->SetFlat(!xp);
    UniCombo->SetFlat(!xp);
    // The grid's XP flag; without the visual-style library they draw their classic look.
    Combo->IsWinXP = xp;
    UniCombo->IsWinXP = xp;
    Spin->SetIsWinXP(xp);
    EditBtn->SetIsWinXP(xp);
    UnitEditBtn->SetIsWinXP(xp);
    UniEditBtn->SetIsWinXP(xp);
}

// ---- The drop-down button of combo cells ---------------------------------------------------

TRect EditButtonRect(const TRect& CellRect, int ButtonWidth) {
    TRect r = CellRect;
    // A button 16 wide in a cell from 10 to 110 covers 94 to 110. A cell no wider than the button
    // is filled by it.
    if (r.Width() > ButtonWidth) r.Left = r.Right - ButtonWidth;
    return r;
}

void DrawEditButton(TCanvas* Canvas, const TRect& CellRect, bool Pressed, int ButtonWidth) {
    // A cell with no area, such as one in a hidden column, gets no button.
    if (!Canvas || CellRect.Width() <= 0 || CellRect.Height() <= 0) return;
    TRect r = EditButtonRect(CellRect, ButtonWidth);
    DrawFrameControl(Canvas, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Pressed ? DFCS_PUSHED : 0u));
}
