// The self-drawn edit: keys with Shift, Ctrl, ReadOnly and passwords, undo and its merging,
// MaxLength, positions clamped to the text, surrogate pairs as one character, words, the
// mouse, the clipboard in UTF-16, a double-byte character typed as two WM_CHARs, the input
// method's composition, the context menu's items and the pixels of text, selection,
// password glyphs and the composing syllable.
#include "platform/controls/Caret.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoEdit.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"
#include "tests/skin/SkinFixture.h"

namespace {

class Edit : public SkinControlsTest, protected ControlPicture {
protected:
    // The handler is attached after the text is set and the count is cleared, so only later edits
    // count. Taking the focus selects the whole text, so a test that wants another selection sets
    // it after this call.
    TZoEdit* Make(const WideString& text = u"", bool focus = false) {
        auto* e = Child<TZoEdit>(Form(300, 200, true), 10, 10, 121, 21);
        e->SetText(text);
        e->OnChange = [this](TObject*) { ++changes; };
        changes = 0;
        if (focus) Focus(e);
        return e;
    }
    // The focus change arrives as an event, so the queue is run before the test goes on.
    static void Focus(TZoEdit* e) {
        e->SetFocus();
        qtdrv::ProcessEvents();
    }
    // The start comes first, as the length is counted from it. The caret stays at the start of the
    // selection, not at its end.
    static void Select(TZoEdit* e, int start, int length) {
        e->SetSelStart(start);
        e->SetSelLength(length);
    }
    int changes = 0;
    TMemoryClipboardScope clipboard;
};

// Both sides of a comparison of non-ASCII text go through this same conversion, which also makes
// failure messages readable.
std::string U8(const WideString& w) { return cp949::ToUtf8(cp949::FromWide(w)); }

TEST_F(Edit, KeysEditAndMoveByModifiersReadOnlyAndPassword) {
    using qtdrv::Ctrl;
    using qtdrv::Shift;
    // The caret counts from the start of the selection: with 1 to 3 of abcd selected, Right leads
    // to 2 and clears the selection. Ctrl+Right in "ab  cd" skips the spaces to 4. Shift+Home from
    // 2 selects two characters and leaves the caret at 0. Positions are UTF-16 units, so passing a
    // surrogate pair moves from 1 to 3.
    struct Case {
        const char16_t* text;
        int selStart, selLength;
        Word key;
        unsigned mods;
        bool readOnly;
        TPasswordKind password;
        const char16_t* wantText;
        int wantStart, wantLength, wantCaret;
    } cases[] = {
        {u"abc", 3, 0, VK_BACK, 0, false, pkNone, u"ab", 2, 0, 2},
        {u"abc", 0, 0, VK_BACK, 0, false, pkNone, u"abc", 0, 0, 0},
        {u"abc", 3, 0, VK_DELETE, 0, false, pkNone, u"abc", 3, 0, 3},
        {u"abc", 1, 0, VK_DELETE, 0, false, pkNone, u"ac", 1, 0, 1},
        {u"abcd", 1, 2, VK_BACK, 0, false, pkNone, u"ad", 1, 0, 1},
        {u"abcd", 1, 2, VK_DELETE, Shift, false, pkNone, u"ad", 1, 0, 1},
        {u"abc", 3, 0, VK_BACK, 0, true, pkNone, u"abc", 3, 0, 3},
        {u"abcd", 1, 2, VK_DELETE, 0, true, pkNone, u"abcd", 1, 2, 1},
        {u"ab  cd", 0, 0, VK_RIGHT, Ctrl, false, pkNone, u"ab  cd", 4, 0, 4},
        {u"ab  cd", 6, 0, VK_LEFT, Ctrl, false, pkNone, u"ab  cd", 4, 0, 4},
        {u"abc", 1, 0, VK_RIGHT, Shift, false, pkNone, u"abc", 1, 1, 2},
        {u"abc", 2, 0, VK_HOME, Shift, false, pkNone, u"abc", 0, 2, 0},
        {u"abc", 1, 0, VK_END, 0, true, pkNone, u"abc", 3, 0, 3},
        {u"abcd", 1, 2, VK_RIGHT, 0, false, pkNone, u"abcd", 2, 0, 2},
        // A surrogate pair is one character to moving and deleting.
        {u"a\U0001F600b", 1, 0, VK_RIGHT, 0, false, pkNone, u"a\U0001F600b", 3, 0, 3},
        {u"a\U0001F600b", 3, 0, VK_LEFT, 0, false, pkNone, u"a\U0001F600b", 1, 0, 1},
        {u"a\U0001F600b", 3, 0, VK_BACK, 0, false, pkNone, u"ab", 1, 0, 1},
        {u"a\U0001F600b", 1, 0, VK_DELETE, 0, false, pkNone, u"ab", 1, 0, 1},
        {u"a\U0001F600b", 1, 0, VK_RIGHT, Shift, false, pkNone, u"a\U0001F600b", 1, 2, 3},
        // Password: Shift+Delete cuts without copying.
        {u"abcd", 1, 2, VK_DELETE, Shift, false, pkRect, u"ad", 1, 0, 1},
        {u"abcd", 0, 4, 'X', Ctrl, false, pkRect, u"", 0, 0, 0},
        {u"abcd", 0, 4, 'X', Ctrl, true, pkNone, u"abcd", 0, 4, 0},
    };
    for (const Case& k : cases) {
        // A known text is put on the clipboard in every case, so a copy that should not have
        // happened shows as a change.
        Clipboard()->SetAsText("old");
        auto* e = Make(k.text, true);
        e->SetReadOnly(k.readOnly);
        e->SetPasswordKind(k.password);
        // The selection is set last, since the focus has already selected everything.
        Select(e, k.selStart, k.selLength);
        Key(e, k.key, k.mods);
        const std::string what = U8(k.text) + " key " + std::to_string(k.key) + " mods " + std::to_string(k.mods);
        EXPECT_EQ(U8(e->WideText()), U8(k.wantText)) << what;
        EXPECT_EQ(e->GetSelStart(), k.wantStart) << what;
        EXPECT_EQ(e->GetSelLength(), k.wantLength) << what;
        EXPECT_EQ(e->CaretPosition(), k.wantCaret) << what;
        // Cutting copies only without a password; a ReadOnly edit still copies.
        const bool copied = k.password == pkNone && k.selLength > 0 &&
                            ((k.mods == Shift && k.key == VK_DELETE && !k.readOnly) || (k.mods == Ctrl && k.key == 'X'));
        // The expected copy is cut from the original text, because by now the edit may have lost
        // those characters.
        EXPECT_EQ(Clipboard()->AsText(), copied ? cp949::FromWide(WideString(k.text).substr(std::size_t(k.selStart), std::size_t(k.selLength))) : "old") << what;
        delete e;
    }
}

TEST_F(Edit, ShiftExtendsAndShrinksTheSelection) {
    auto* e = Make(u"abcd", true);
    // The fixed end of the selection is 1 and only the caret moves: two steps right reach 3 and
    // select bc, one step back leaves b.
    Select(e, 1, 0);
    Key(e, VK_RIGHT, qtdrv::Shift);
    Key(e, VK_RIGHT, qtdrv::Shift);
    EXPECT_EQ(U8(e->GetSelText()), "bc");
    Key(e, VK_LEFT, qtdrv::Shift);
    EXPECT_EQ(U8(e->GetSelText()), "b");
    // Backwards past the start turns the selection round.
    Key(e, VK_LEFT, qtdrv::Shift);
    // The step before brought the caret back to 1 and emptied the selection; this one takes it to
    // 0, so the selection now runs from the caret up to the fixed end.
    Key(e, VK_LEFT, qtdrv::Shift);
    EXPECT_EQ(U8(e->GetSelText()), "a");
    EXPECT_EQ(e->GetSelStart(), 0);
}

TEST_F(Edit, UndoMergesTypingAndDeletingAndUndoesAReplacementInOneStep) {
    auto* e = Make(u"", true);
    Type(e, "xyz");
    // Every character reports a change of its own, although the three share one undo step.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(e->UndoHistory()->Count(), 1) << "consecutive typing is one step";
    Key(e, 'Z', qtdrv::Ctrl);
    EXPECT_EQ(U8(e->WideText()), "");

    e->SetText(u"abc");
    e->SetCaretPosition(3);
    // Each Backspace removes the character just before the one removed last, so the three join
    // into one step that puts back abc in its original order.
    Key(e, VK_BACK);
    Key(e, VK_BACK);
    Key(e, VK_BACK);
    EXPECT_EQ(U8(e->WideText()), "");
    EXPECT_TRUE(e->UnDo());
    EXPECT_EQ(U8(e->WideText()), "abc");
    EXPECT_EQ(U8(e->GetSelText()), "abc") << "restored selected";
    EXPECT_EQ(e->CaretPosition(), 3);

    e->SetText(u"abcd");
    Select(e, 1, 2);
    // Typing over a selection is a deletion and an insertion. Undoing only one of them would leave
    // ad or lose the selection, so both come back together.
    Type(e, "x");
    EXPECT_EQ(U8(e->WideText()), "axd");
    e->Perform(WM_UNDO);
    EXPECT_EQ(U8(e->WideText()), "abcd");
    EXPECT_EQ(e->GetSelStart(), 1);
    EXPECT_EQ(U8(e->GetSelText()), "bc");

    // Delete at one place merges forwards.
    e->SetText(u"abcd");
    Select(e, 1, 0);
    // The caret stays at 1 while b and then c are removed, so the later character has to be added
    // behind the earlier one for the undo to give bc.
    Key(e, VK_DELETE);
    Key(e, VK_DELETE);
    EXPECT_EQ(U8(e->WideText()), "ad");
    e->UnDo();
    EXPECT_EQ(U8(e->WideText()), "abcd");
    EXPECT_EQ(U8(e->GetSelText()), "bc");
    e->SetReadOnly(true);
    EXPECT_FALSE(e->UnDo());
}

TEST_F(Edit, MaxLengthRefusesWithoutRecordingAndCountsAPairOnce) {
    auto* e = Make(u"abc", true);
    e->SetMaxLength(3);
    Select(e, 3, 0);
    const int steps = e->UndoHistory()->Count();
    Type(e, "d");
    EXPECT_EQ(U8(e->WideText()), "abc");
    // A refused character must not leave an empty step behind, or the next undo would appear to do
    // nothing.
    EXPECT_EQ(e->UndoHistory()->Count(), steps);
    EXPECT_EQ(changes, 0);

    e->SetText(u"\U0001F600");
    e->SetMaxLength(2);
    // The caret stands at 2 in UTF-16 units, behind a pair that counts as one character towards
    // the limit. One place is left: a goes in and b is refused.
    Select(e, 2, 0);
    Type(e, "ab");
    EXPECT_EQ(U8(e->WideText()), U8(u"\U0001F600a")) << "the pair is one character";
}

TEST_F(Edit, PositionsStayInsideTheTextAndOffTheMiddleOfAPair) {
    auto* e = Make(u"a\U0001F600bcd");
    // The text has six units: a at 0, the pair at 1 and 2, then b, c and d from 3 to 5. Position
    // 99 is therefore cut to 6.
    e->SetSelStart(99);
    EXPECT_EQ(e->CaretPosition(), 6);
    e->SetSelStart(0);
    e->SetSelLength(99);
    EXPECT_EQ(e->GetSelLength(), 6);
    e->SetCaretPosition(-4);
    EXPECT_EQ(e->CaretPosition(), 0);
    e->SetCaretPosition(2);
    EXPECT_EQ(e->CaretPosition(), 1) << "between the halves: the pair's start";
    e->SetSelStart(4);
    // A negative length selects backwards. 4 - 2 = 2 lies inside the pair and moves to 1, so the
    // selection runs from 1 to 4 and is 3 long.
    e->SetSelLength(-2);
    EXPECT_EQ(e->GetSelStart(), 1) << "the far end moves off the pair too";
    EXPECT_EQ(e->GetSelLength(), 3);

    // A shorter text from code pulls caret and selection in.
    Select(e, 3, 2);
    e->SetText(u"ab");
    EXPECT_LE(e->CaretPosition(), 2);
    EXPECT_LE(e->GetSelStart() + e->GetSelLength(), 2);
    EXPECT_EQ(U8(e->GetSelText()), "");
    // A coordinate far right of the text gives the position after the last character.
    EXPECT_EQ(e->GetCoordinatePosition(500), 2);
    e->SetText("xyz");  // the 8-bit text
    EXPECT_EQ(U8(e->WideText()), "xyz");
}

TEST_F(Edit, UndoStepsThatNoLongerFitAreDroppedOrCut) {
    auto* e = Make(u"", true);
    // The history outlives SetText. The step still describes six inserted characters from 0, and
    // undoing it in a text of two removes only those two.
    Type(e, "abcdef");
    e->SetText(u"ab");
    EXPECT_TRUE(e->UnDo()) << "the insertion reaching past the end is cut to the text";
    EXPECT_EQ(U8(e->WideText()), "");

    e->SetText(u"abcdef");
    e->SetCaretPosition(6);
    Key(e, VK_BACK);
    e->SetText(u"ab");
    // Here the removed character would have to go back beyond the end of the text. UnDo then fails
    // without touching the text and leaves the history empty.
    EXPECT_FALSE(e->UnDo()) << "a deletion at 6 does not fit a text of 2";
    EXPECT_EQ(U8(e->WideText()), "ab");
    EXPECT_TRUE(e->UndoHistory()->Empty());

    // InsertAfter without room inserts nothing; with some room, what fits.
    e->SetText(u"abc");
    e->SetMaxLength(3);
    e->InsertAfter(1, u"xy", true);
    EXPECT_EQ(U8(e->WideText()), "abc");
    e->SetMaxLength(4);
    // One place is free under the limit of 4, so x goes in after the first character and y is left
    // out. The part that was inserted ends up selected.
    e->InsertAfter(1, u"xy", true);
    EXPECT_EQ(U8(e->WideText()), "axbc");
    EXPECT_EQ(U8(e->GetSelText()), "x");
}

TEST_F(Edit, WordsAreSeparatedBySpacesOnly) {
    auto* e = Make(u"ab  cd");
    EXPECT_EQ(e->GetNextWordBeging(0), 4);
    EXPECT_EQ(e->GetPrivWordBeging(6), 4);
    EXPECT_EQ(e->GetPrivWordBeging(4), 0);
    // From the last word there is no next one, so the result is the end of the text, 6. Going back
    // from the start of a word leads to the word before it, from 4 to 0.
    EXPECT_EQ(e->GetNextWordBeging(4), 6);
    e->SetCaretPosition(5);
    // The caret at 5 stands inside cd. The selection reaches from the word's start at 4 to its
    // end, where the caret is left.
    e->SelectWord();
    EXPECT_EQ(U8(e->GetSelText()), "cd");
    EXPECT_EQ(e->CaretPosition(), 6);
}

TEST_F(Edit, CaseConversionKeepsEveryCharacter) {
    auto* e = Make(u"\u00E9t\u00E9 \uD55C\U0001F600");
    // Setting the case also converts the text already present. The Hangul syllable and the pair
    // have no case and must come through both conversions unchanged.
    e->SetCharCase(ecUpperCase);
    EXPECT_EQ(U8(e->WideText()), U8(u"\u00C9T\u00C9 \uD55C\U0001F600"));
    e->SetCharCase(ecLowerCase);
    EXPECT_EQ(U8(e->WideText()), U8(u"\u00E9t\u00E9 \uD55C\U0001F600"));
}

TEST_F(Edit, TwoWmCharsMakeOneDoubleByteCharacter) {
    auto* e = Make(u"", true);
    e->Perform(WM_CHAR, 0xC7, 0);
    EXPECT_EQ(U8(e->WideText()), "") << "the lead byte is held";
    EXPECT_EQ(changes, 0);
    // The second byte completes 0xC7 0xD1, the CP949 code of U+D55C. The whole character enters
    // the text at once, which is why there is one change and not two.
    e->Perform(WM_CHAR, 0xD1, 0);
    EXPECT_EQ(U8(e->WideText()), U8(u"\uD55C"));
    EXPECT_EQ(changes, 1);
    // Typed through Qt as a key with text: the window gets its CP949 bytes.
    qtdrv::SendKey(e, qtdrv::Key_Unknown, "글");
    EXPECT_EQ(U8(e->WideText()), U8(u"\uD55C\uAE00"));
    e->Perform(WM_CHAR, 9, 0);
    e->Perform(WM_CHAR, 13, 0);
    EXPECT_EQ(e->WideText().size(), 2u) << "control characters are not text";
}

TEST_F(Edit, ClipboardCarriesEveryScriptAsUtf16) {
    auto* a = Make(u"\uD55C\uAE00 \u00E9 \U0001F600", true);
    a->SelectAll();
    Key(a, 'C', qtdrv::Ctrl);
    const std::vector<Byte> bytes = GetClipboardData(CF_UNICODETEXT);
    // Two bytes per UTF-16 unit, with no terminating zero counted. The low byte comes first, so
    // U+D55C starts with 0x5C and then 0xD5.
    ASSERT_EQ(bytes.size(), a->WideText().size() * 2);
    EXPECT_EQ(bytes[0], 0x5C);
    EXPECT_EQ(bytes[1], 0xD5);
    delete a;
    auto* b = Make(u"[]", true);
    // The caret goes between the brackets, which shows that the text is inserted at that point and
    // replaces nothing.
    Select(b, 1, 0);
    Key(b, VK_INSERT, qtdrv::Shift);
    EXPECT_EQ(U8(b->WideText()), U8(u"[\uD55C\uAE00 \u00E9 \U0001F600]"));
    // 8-bit text from another program pastes converted.
    Clipboard()->SetAsText("가");
    b->SelectAll();
    b->Perform(WM_PASTE);
    EXPECT_EQ(U8(b->WideText()), U8(u"\uAC00"));
    // With a password nothing is copied.
    b->SetPasswordKind(pkCircle);
    b->SelectAll();
    // The clipboard must still hold the text from the paste before, not the contents of the
    // password edit.
    b->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "가");
}

TEST_F(Edit, FocusSelectsAllAndAClickPlacesTheCaret) {
    auto* e = Make(u"abcdef");
    auto* other = Make(u"x");
    Focus(e);
    // Selecting everything on focus leaves the caret at 0, the start of the selection.
    EXPECT_EQ(e->GetSelLength(), 6);
    EXPECT_EQ(e->CaretPosition(), 0);
    TCaretInfo caret = GetCaretInfo();
    EXPECT_EQ(caret.Window, e->Handle());
    EXPECT_TRUE(caret.Shown);
    // One pixel right of the boundary before the fourth character is nearest to that boundary, so
    // the caret lands on 3.
    qtdrv::Click(e, e->GetCharX(3) + 1, 8);
    EXPECT_EQ(e->GetSelLength(), 0);
    EXPECT_EQ(e->CaretPosition(), 3);
    EXPECT_EQ(GetCaretInfo().Rect.Left, e->GetCharX(3));
    Focus(other);
    EXPECT_EQ(GetCaretInfo().Window, other->Handle()) << "the caret went with the focus";
}

TEST_F(Edit, DraggingPastTheRightEdgeScrollsOnEveryMove) {
    auto* e = Make(u"", true);
    // Sixty wide characters are far more than an edit of 121 pixels can show, so there is always
    // more text to scroll to.
    e->SetText(WideString(60, u'w'));
    Select(e, 0, 0);
    qtdrv::MousePress(e, 10, 8);
    const int right = e->GetEditRect().Right;
    qtdrv::MouseMove(e, right + 5, 8);
    qtdrv::MouseMove(e, right + 5, 8);
    const int first = e->CaretPosition();
    const int fvc = e->FirstVisibleChar();
    // A value above 1 shows that the text has scrolled. Both values are read after two moves, so
    // the next move is measured while scrolling is under way.
    EXPECT_GT(fvc, 1);
    qtdrv::MouseMove(e, right + 5, 8);
    // The boundary nearest the edge plus one: a character or two further each move.
    const int step = e->CaretPosition() - first;
    EXPECT_TRUE(step == 1 || step == 2) << step;
    // The view moves by as many characters as the caret, which keeps the caret at the edge instead
    // of letting it run out of sight.
    EXPECT_EQ(e->FirstVisibleChar(), fvc + step);
    qtdrv::MouseRelease(e, right + 5, 8);
    // The selection still begins at 0, where the button went down, although that character has
    // scrolled out of view.
    EXPECT_EQ(e->GetSelStart(), 0);
    EXPECT_EQ(e->GetSelLength(), first + step);
    // The characters left of the caret fit the edit.
    EXPECT_LE(e->GetCharX(e->CaretPosition()), right);
}

TEST_F(Edit, RightAlignedTextEndsAtTheRightEdge) {
    auto* e = Make(u"abc");
    e->SetTextAlignment(taRightJustify);
    const int w = e->GetCharX(3) - e->GetCharX(0);
    EXPECT_EQ(e->GetCharX(0), e->GetEditRect().Right - w);
    e->SetTextAlignment(taCenter);
    // The space left over is divided by two and put before the text; for right alignment all of it
    // goes there.
    EXPECT_EQ(e->GetCharX(0), e->GetEditRect().Left + (e->GetEditRect().Width() - w) / 2);
}

TEST_F(Edit, CompositionStaysOutOfTheTextUntilCommitted) {
    auto* e = Make(u"ab", true);
    Select(e, 2, 0);
    // The three calls are one syllable growing, each replacing the one before. None may touch the
    // text, report a change or record an undo step.
    qtdrv::SendInputMethod(e, u"\u314E", u"");
    qtdrv::SendInputMethod(e, u"\uD558", u"");
    qtdrv::SendInputMethod(e, u"\uD55C", u"");
    EXPECT_EQ(U8(e->WideText()), "ab");
    EXPECT_EQ(U8(e->CompositionText()), U8(u"\uD55C"));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(e->UndoHistory()->Empty());
    EXPECT_GT(GetCaretInfo().Rect.Left, e->GetCharX(2)) << "the caret stands after the syllable";

    // The composing syllable is drawn underlined at the caret.
    Paint(e);
    const TRect r = e->GetEditRect();
    const int x0 = e->GetCharX(2);
    bool underline = true;
    // Seven columns of the lowest row are read, starting one pixel in, and all of them must have
    // the text colour, so chance ink from the glyph is not enough.
    for (int x = x0 + 1; x < x0 + 8; ++x) underline = underline && At(x, r.Bottom - 1) == Sys(clWindowText);
    EXPECT_TRUE(underline);

    qtdrv::SendInputMethod(e, u"", u"");  // ibus between preedit and commit
    // Only the commit enters the text, with a single change for the whole syllable. The empty
    // event before it has ended the preedit without inserting anything.
    qtdrv::SendInputMethod(e, u"", u"\uD55C");
    EXPECT_EQ(U8(e->WideText()), U8(u"ab\uD55C"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e->CaretPosition(), 3);
    EXPECT_EQ(U8(e->CompositionText()), "");
    qtdrv::SendInputMethod(e, u"\u3131", u"");
    EXPECT_EQ(U8(e->WideText()), U8(u"ab\uD55C"));
    // Losing the focus mid-syllable keeps the syllable.
    qtdrv::SendFocusEvent(e, false, false);
    EXPECT_EQ(U8(e->WideText()), U8(u"ab\uD55C\u3131"));
    EXPECT_EQ(U8(e->CompositionText()), "");
    EXPECT_TRUE(e->UnDo());
    EXPECT_EQ(U8(e->WideText()), "ab") << "both commits are one typing step";

    // Nothing is composed into a ReadOnly edit.
    e->SetReadOnly(true);
    // The focus was taken away above, so it is given back; otherwise an edit without focus and not
    // the ReadOnly state could explain the missing composition. Preedit and commit are both
    // ignored.
    Focus(e);
    qtdrv::SendInputMethod(e, u"\u314E", u"");
    EXPECT_EQ(U8(e->CompositionText()), "");
    qtdrv::SendInputMethod(e, u"", u"\uD558");
    EXPECT_EQ(U8(e->WideText()), "ab");
}

TEST_F(Edit, PaintsTextSelectionAndPasswordGlyphs) {
    auto* e = Make(u"WWWW", true);
    const TRect r = e->GetEditRect();
    // Removes the selection that the focus made, so the first picture has plain text colours.
    Select(e, 0, 0);
    Paint(e);
    const int mid = (r.Top + r.Bottom) / 2;
    bool ink = false;
    // Looks along the middle row for any pixel that is not background, so the check does not
    // depend on the exact shape of the letter.
    for (int x = r.Left; x < e->GetCharX(1); ++x) ink = ink || At(x, mid) != Sys(clWindow);
    EXPECT_TRUE(ink) << "the first W";
    EXPECT_EQ(At(r.Right - 2, mid), Sys(clWindow));

    Select(e, 1, 2);
    Paint(e);
    // The top row is read because the highlight fills the full height there, away from the strokes
    // of the letters.
    EXPECT_EQ(At(e->GetCharX(1), r.Top), Sys(clHighlight)) << "the selection's top-left corner";
    EXPECT_EQ(At(e->GetCharX(3) + 1, r.Top), Sys(clWindow));

    // One filled square per character, the selected ones in the highlight text colour.
    e->SetPasswordKind(pkRect);
    Select(e, 3, 1);
    Paint(e);
    // Every glyph has a cell of the same width w. The centre of the fourth cell is x0 + 3 * w + w
    // / 2, the selected one; the cell after it must be empty.
    const int w = e->GetPasswordCharWidth();
    const int x0 = e->GetCharX(0);
    EXPECT_EQ(At(x0 + w / 2, mid), Sys(clWindowText));
    EXPECT_EQ(At(x0 + 1, mid), Sys(clWindow)) << "the glyph keeps 2 pixels from its cell's sides";
    EXPECT_EQ(At(x0 + 3 * w + w / 2, mid), Sys(clHighlightText));
    EXPECT_EQ(At(x0 + 4 * w + w / 2, mid), Sys(clWindow)) << "four characters, four glyphs";

    // Giving a password character switches the kind to pkChar by itself, and the cell width then
    // follows that character.
    e->SetPasswordChar(u'*');
    EXPECT_EQ(e->PasswordKind(), pkChar);
    EXPECT_EQ(e->GetPasswordCharWidth(), e->GetCharX(1) - e->GetCharX(0));
}

TEST_F(Edit, ContextMenuItemsFollowTheState) {
    auto* e = Make(u"abc", true);
    Clipboard()->Clear();
    Select(e, 0, 0);
    e->UpdatePopupMenuItems();
    TZoCustomItem* items = e->ContextMenu()->Items();
    ASSERT_EQ(items->Count(), 8);
    auto enabled = [&] {
        std::string s;
        // Reads the six command items and leaves out positions 1 and 6, so each digit stands for
        // one command in menu order.
        for (int i : {0, 2, 3, 4, 5, 7}) s += items->Items(i)->Enabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(U8(items->Items(7)->Caption()), "Select All");
    EXPECT_TRUE(items->Items(1)->IsLine());
    EXPECT_EQ(enabled(), "000001");  // undo cut copy paste delete select-all
    Select(e, 0, 2);
    Clipboard()->SetAsText("z");
    e->UpdatePopupMenuItems();
    // With a selection and text on the clipboard everything is available except undo, as nothing
    // has been edited yet.
    EXPECT_EQ(enabled(), "011111");
    e->SetPasswordKind(pkRect);
    e->UpdatePopupMenuItems();
    // A password takes away cut and copy, while paste, delete and select all stay.
    EXPECT_EQ(enabled(), "000111");
    e->SetPasswordKind(pkNone);
    Type(e, "q");
    e->SelectAll();
    e->SetReadOnly(true);
    e->UpdatePopupMenuItems();
    // Typing q left a step to undo and the clipboard still holds text, yet in the ReadOnly edit
    // with everything selected only copy remains.
    EXPECT_EQ(enabled(), "001000");
    // The Delete item runs its handler.
    e->SetReadOnly(false);
    items->Items(5)->OnClick(items->Items(5));
    EXPECT_EQ(U8(e->WideText()), "");
}

TEST_F(Edit, TheContextMenuShowsAtTheMessagesPoint) {
    auto* e = Make(u"abc", true);
    TProbe* probe = Child<TProbe>(Form(), 200, 10, 10, 10);
    bool shown = false;
    probe->OnProbe = [&] {
        shown = ShowingPopupMenu() == e->ContextMenu();
        e->ContextMenu()->Close();
    };
    // The message is posted before the menu opens, because the call that shows it returns only
    // once the menu is closed. The probe is reached while the menu is up, notes which menu is
    // showing and closes it, so the test can go on.
    PostMessage(probe->Handle(), WM_PROBE, 0, 0);
    qtdrv::SendContextMenu(e, 5, 5, true);
    EXPECT_TRUE(shown);
    EXPECT_EQ(e->ContextMenu()->PopupComponent(), e);
}

TEST_F(Edit, TheDefaultCursorIsTheIBeam) {
    auto* e = Make(u"abc");
    EXPECT_EQ(e->Cursor(), crIBeam);
    // The default cursor is read back as the I-beam, so setting it does not bring the arrow; only
    // an explicit cursor replaces it.
    e->SetCursor(crDefault);
    EXPECT_EQ(e->Cursor(), crIBeam);
    e->SetCursor(crArrow);
    EXPECT_EQ(e->Cursor(), crArrow);
}

TEST_F(Edit, AutoSizeFollowsTheFont) {
    auto* e = Make(u"abc");
    e->Font()->SetHeight(-30);
    const int top = e->GetEditRect().Top;
    // The space above the text is repeated below it, so the height is twice the top margin plus
    // the height of the text area. A font of 30 pixels must therefore give a control higher than
    // 30.
    EXPECT_EQ(e->Height(), 2 * top + (e->GetEditRect().Bottom - top));
    EXPECT_GT(e->Height(), 30);
}

}  // namespace
