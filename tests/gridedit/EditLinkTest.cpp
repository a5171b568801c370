// An application's own editor through an edit link, and the grid's rich editor.
#include <string>
#include <vector>

#include "EditFixture.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/WidgetApplication.h"

namespace {

// The pop-up form is a window: the widget application must exist before any test paints.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new zvtest::WidgetApplicationFirst);

// A link over a plain edit, recording what the grid asks of it.
class TTestLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    // Stays null until the grid first calls CreateEditor, so tests assert it after ShowEditor
    // before they use it. The link is its owner.
    TEdit* Edit = nullptr;
    TWinControl* Parent = nullptr;
    std::vector<std::string> Calls;

    // Gives null before the first CreateEditor, so a caller can't count on a control until the
    // link has been opened once.
    TWinControl* GetEditControl() override { return Edit; }
    // Called for each opening, but the edit is made only the first time; later calls just move it
    // to the parent given, which is the grid for an edit in the cell and the pop-up form for
    // esPopup.
    void CreateEditor(TWinControl* AParent) override {
        Calls.push_back("CreateEditor");
        Parent = AParent;
        if (!Edit) {
            Edit = new TEdit(this);
            // Passes key messages sent to the edit on to EditKeyDown. Without this hook only tests
            // that call EditKeyDown themselves would reach it.
            Edit->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { EditKeyDown(s, k, sh); };
        }
        Edit->SetParent(AParent);
    }
    // Only recorded: the edit lives on after closing, so tests can still read its visibility and
    // send it messages.
    void DestroyEditor() override { Calls.push_back("DestroyEditor"); }
    // Records first and then runs the base version, because tests check the real bounds of the
    // edit as well as the order of calls. SetVisible and SetFocus work the same way.
    void SetRect(TRect R) override {
        Calls.push_back("SetRect");
        TEditLink::SetRect(R);
    }
    void SetVisible(bool V) override {
        Calls.push_back(V ? "SetVisible(1)" : "SetVisible(0)");
        TEditLink::SetVisible(V);
    }
    // Recorded without the base version, so the colour and font the grid passes never reach the
    // edit.
    void SetCellProps(TColor, TFont*) override { Calls.push_back("SetCellProps"); }
    void SetProperties() override { Calls.push_back("SetProperties"); }
    AnsiString GetEditorValue() override { return Edit ? Edit->Text() : AnsiString(); }
    void SetEditorValue(const AnsiString& S) override {
        Calls.push_back("SetEditorValue");
        if (Edit) Edit->SetText(S);
    }
    void SetFocus(bool V) override {
        Calls.push_back("SetFocus");
        TEditLink::SetFocus(V);
    }
};

// Gives every cell the edCustom kind and hands the grid a TTestLink, so ShowEditor opens the
// link's edit. Cells outside column 0 and row 0 hold their own position as text: column 2, row 3
// holds "c2r3".
class LinkGrid : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        // Made without an owner, so the fixture must free it itself in TearDown.
        link = new TTestLink(nullptr);
        g->SetEditLink(link);
        Kind(edCustom);
        g->SetOptions(g->Options() + TGridOptions{goTabs});
        for (int c = 1; c < 5; ++c)
            for (int r = 1; r < 6; ++r) g->SetCellEx(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
    }
    // The link goes before the grid it is set on. A test that frees the link early must set the
    // pointer to null, or this would delete it twice.
    void TearDown() override {
        delete link;
        EditGrid::TearDown();
    }
    // The edit's answer shows which window procedure is in charge: arrows plus tab while the
    // link's procedure is in front with goTabs on, the edit's own answer otherwise.
    LRESULT DlgCode() { return link->Edit->Perform(WM_GETDLGCODE); }
    TTestLink* link = nullptr;
};

TEST_F(LinkGrid, OpensInTheCellAndWritesBackOnClosing) {
    int props = 0;
    // Adds its own entry to the link's call list, so the event's place among the link's calls is
    // checked too: after SetProperties and before the value is set.
    g->OnGetEditorProp = [&](TObject*, int c, int r, TEditLink* l) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 3);
        EXPECT_EQ(l, link);
        link->Calls.push_back("OnGetEditorProp");
        ++props;
    };
    Go(2, 3);
    g->ShowEditor();
    ASSERT_NE(link->Edit, nullptr);
    // The value comes after the properties and the event, so both can prepare the control before
    // it gets its text; focus comes last, once the editor is complete.
    const std::vector<std::string> order{"CreateEditor", "SetRect", "SetVisible(1)", "SetCellProps",
                                         "SetProperties", "OnGetEditorProp", "SetEditorValue", "SetFocus"};
    EXPECT_EQ(link->Calls, order);
    EXPECT_EQ(props, 1);
    EXPECT_EQ(link->Parent, g);
    EXPECT_EQ(link->Grid(), g);
    EXPECT_EQ(link->EditCell().X, 2);
    EXPECT_EQ(g->EditControl(), link->Edit);
    EXPECT_FALSE(InplaceShown());
    const TRect cell = g->CellRect(2, 3);
    const int lw = g->GridLineWidth();
    EXPECT_EQ(link->Edit->BoundsRect(), (TRect{cell.Left, cell.Top, cell.Right - lw, cell.Bottom - lw}));
    EXPECT_EQ(link->Edit->Text(), "c2r3");
    EXPECT_EQ(link->GetCellValue(), "c2r3");

    link->Edit->SetText("수학");
    // Closing is what writes the cell: the new text goes from the edit to the grid here, with no
    // key pressed.
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(2, 3), "수학");
    EXPECT_FALSE(link->Edit->Visible());
    EXPECT_FALSE(g->EditorOpen());
}

TEST_F(LinkGrid, TheEditorRunsBehindSubclassProcOnlyWhileActive) {
    Go(1, 1);
    g->ShowEditor();
    ASSERT_NE(link->Edit, nullptr);
    EXPECT_EQ(DlgCode(), DLGC_WANTARROWS | DLGC_WANTTAB);
    // Without goTabs the message goes on to the edit's own procedure.
    g->SetOptions(g->Options() - TGridOptions{goTabs});
    // Kept as the yardstick for the checks after closing, since the edit's own answer is not
    // spelled out here.
    const LRESULT own = DlgCode();
    EXPECT_NE(own, DLGC_WANTARROWS | DLGC_WANTTAB);
    g->SetOptions(g->Options() + TGridOptions{goTabs});
    // Focusing twice must not make the procedure call itself.
    link->SetFocus(true);
    EXPECT_EQ(DlgCode(), DLGC_WANTARROWS | DLGC_WANTTAB);
    g->HideInplaceEdit();
    // goTabs is on again, so getting the edit's own answer proves that closing took the link's
    // procedure away, not that the option hid it.
    EXPECT_EQ(DlgCode(), own);
    // The procedure is already restored by the closing; a second restore must leave the edit
    // working as before.
    link->RestoreWinProc();
    EXPECT_EQ(DlgCode(), own);
}

struct LinkKeyCase {
    const char* name;
    Word key;
    bool shift;
    // A pointer to a bool member of TEditLink, so that one table can switch on a different
    // property in each case.
    bool TEditLink::*want;  // the WantKey property set for the case, or none
    bool ends;              // the editor closes
    int col, row;           // the current cell afterwards (from 2, 2)
    const char* cell;       // cell 2,2 afterwards (the editor holds "새 값")
    // Whether EditKeyDown sets the key to 0. A key left as it was can still be handled by the
    // control.
    bool consumed;
};

class LinkKeys : public LinkGrid, public ::testing::WithParamInterface<LinkKeyCase> {};

TEST_P(LinkKeys, EndOrStayInTheEditor) {
    const LinkKeyCase& k = GetParam();
    // Makes Enter move sideways: from column 2 it goes to column 3, and with Shift to column 1.
    g->Navigation()->SetAdvanceOnEnter(true);
    if (k.want) link->*(k.want) = true;
    Go(2, 2);
    g->ShowEditor();
    ASSERT_NE(link->Edit, nullptr);
    link->Edit->SetText("새 값");
    Word key = k.key;
    // Called directly, with the key passed by reference, so the test can see afterwards whether it
    // was set to 0. A message sent to the edit would hide that.
    link->EditKeyDown(link->Edit, key, k.shift ? TShiftState{ssShift} : TShiftState{});
    EXPECT_EQ(g->Col(), k.col);
    EXPECT_EQ(g->Row(), k.row);
    EXPECT_EQ(key == 0, k.consumed);
    if (k.ends) {
        EXPECT_EQ(g->GetCellEx(2, 2), k.cell);
        // Enter walks on and opens the next cell's editor; the others leave the grid focused.
        if (k.key != VK_RETURN) {
            EXPECT_FALSE(g->EditorOpen());
        }
    } else {
        // A key that stays in the editor must not have written or lost anything yet, so the test
        // closes the editor itself and only then looks at the cell.
        EXPECT_TRUE(g->EditorOpen());
        EXPECT_EQ(link->Edit->Text(), "새 값");
        g->HideInplaceEdit();
        EXPECT_EQ(g->GetCellEx(2, 2), k.cell);
    }
}

// Among these cases only Escape without its WantKey property brings back the old text "c2r2".
// PageDown and End close the editor but leave the current cell at 2,2, while Home stays in the
// editor even without WantKeyHomeEnd. A WantKey property keeps its keys in the editor.
INSTANTIATE_TEST_SUITE_P(
    All, LinkKeys,
    ::testing::Values(
        LinkKeyCase{"Right", VK_RIGHT, false, nullptr, true, 3, 2, "새 값", false},
        LinkKeyCase{"Left", VK_LEFT, false, nullptr, true, 1, 2, "새 값", false},
        LinkKeyCase{"Down", VK_DOWN, false, nullptr, true, 2, 3, "새 값", false},
        LinkKeyCase{"Tab", VK_TAB, false, nullptr, true, 3, 2, "새 값", false},
        LinkKeyCase{"PageDown", VK_NEXT, false, nullptr, true, 2, 2, "새 값", false},
        LinkKeyCase{"End", VK_END, false, nullptr, true, 2, 2, "새 값", false},
        LinkKeyCase{"Home", VK_HOME, false, nullptr, false, 2, 2, "새 값", false},
        LinkKeyCase{"Escape", VK_ESCAPE, false, nullptr, true, 2, 2, "c2r2", true},
        LinkKeyCase{"Enter", VK_RETURN, false, nullptr, true, 3, 2, "새 값", true},
        LinkKeyCase{"ShiftEnter", VK_RETURN, true, nullptr, true, 1, 2, "새 값", true},
        LinkKeyCase{"WantRight", VK_RIGHT, false, &TEditLink::WantKeyLeftRight, false, 2, 2, "새 값", false},
        LinkKeyCase{"WantDown", VK_DOWN, false, &TEditLink::WantKeyUpDown, false, 2, 2, "새 값", false},
        LinkKeyCase{"WantEnd", VK_END, false, &TEditLink::WantKeyHomeEnd, false, 2, 2, "새 값", false},
        LinkKeyCase{"WantPageUp", VK_PRIOR, false, &TEditLink::WantKeyPriorNext, false, 2, 2, "새 값", false},
        LinkKeyCase{"WantEnter", VK_RETURN, false, &TEditLink::WantKeyReturn, false, 2, 2, "새 값", false},
        LinkKeyCase{"WantEscape", VK_ESCAPE, false, &TEditLink::WantKeyEscape, false, 2, 2, "새 값", false}),
    [](const ::testing::TestParamInfo<LinkKeyCase>& i) { return std::string(i.param.name); });

// Covers the way LinkKeys skips: the key message goes to the edit, its OnKeyDown calls
// EditKeyDown, and Right writes the cell and moves from column 1 to 2.
TEST_F(LinkGrid, KeysTypedIntoTheEditorReachEditKeyDown) {
    Go(1, 1);
    g->ShowEditor();
    ASSERT_NE(link->Edit, nullptr);
    link->Edit->SetText("영어");
    Key(link->Edit, VK_RIGHT);
    EXPECT_EQ(g->GetCellEx(1, 1), "영어");
    EXPECT_EQ(g->Col(), 2);
}

struct PopupCase {
    int left, top;
    // True when either coordinate is -1: the given point counts only if both are set, so -1 with
    // 300 still opens at the cell.
    bool atCell;
};

class LinkPopup : public LinkGrid, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(LinkPopup, OpensAtTheCellOrTheGivenPointAndClosesOnDeactivation) {
    const PopupCase& p = GetParam();
    link->EditStyle = esPopup;
    link->PopupWidth = 120;
    link->PopupHeight = 40;
    link->PopupLeft = p.left;
    link->PopupTop = p.top;
    Go(3, 2);
    g->ShowEditor();
    TForm* form = link->PopupForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "gridform");
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(link->Parent, form);
    EXPECT_EQ(link->GetParent(), form);
    const TRect cell = g->CellRect(3, 2);
    // The form is placed in screen coordinates, so the cell's corner must be converted from the
    // grid's. For 200 and 300 the form covers 200,300 to 320,340, from its width of 120 and height
    // of 40.
    const TPoint at = p.atCell ? g->ClientToScreen(TPoint{cell.Left, cell.Top}) : TPoint{p.left, p.top};
    EXPECT_EQ(form->BoundsRect(), (TRect{at.X, at.Y, at.X + 120, at.Y + 40}));
    EXPECT_EQ(link->Edit->BoundsRect(), (TRect{0, 0, 120 - g->GridLineWidth(), 40 - g->GridLineWidth()}));

    link->Edit->SetText("팝업");
    ASSERT_TRUE(form->OnDeactivate);
    // Calls the handler directly, in place of another window taking the focus. Losing activation
    // ends the edit and keeps the value, unlike Escape.
    form->OnDeactivate(form);
    EXPECT_EQ(g->GetCellEx(3, 2), "팝업");
    EXPECT_FALSE(form->Visible());
    // The flag outlasts the closing and stays set until ClearPopupExit, which the test calls
    // before it opens the next pop-up.
    EXPECT_TRUE(g->PopupExit());
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_NE(std::find(link->Calls.begin(), link->Calls.end(), "DestroyEditor"), link->Calls.end());

    // The form is kept for the next pop-up.
    g->ClearPopupExit();
    Go(3, 3);
    g->ShowEditor();
    EXPECT_EQ(link->PopupForm(), form);
    g->HideInplaceEdit();
    // The link must drop its pointer when the form is freed from outside, or the next use of
    // PopupForm would reach freed memory.
    delete form;
    EXPECT_EQ(link->PopupForm(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(All, LinkPopup,
                         ::testing::Values(PopupCase{-1, -1, true}, PopupCase{-1, 300, true},
                                           PopupCase{200, -1, true}, PopupCase{200, 300, false}));

TEST_F(LinkGrid, AutoPopupWidthTakesTheCellsWidth) {
    link->EditStyle = esPopup;
    // Opening overwrites PopupWidth with the column's width, 77 here. The height is not taken from
    // the cell, so it is set by hand.
    link->AutoPopupWidth = true;
    link->PopupHeight = 30;
    g->SetColWidths(2, 77);
    Go(2, 1);
    g->ShowEditor();
    EXPECT_EQ(link->PopupWidth, 77);
    g->HideInplaceEdit();
    delete link->PopupForm();
}

TEST_F(LinkGrid, AFreedLinkIsForgottenAndTheCellNoLongerOpens) {
    delete link;
    // TearDown deletes this pointer again; with null that does nothing.
    link = nullptr;
    EXPECT_EQ(g->EditLink(), nullptr);
    Go(1, 1);
    g->ShowEditor();
    // The cell's kind is still edCustom, but with no link there is nothing to open, and the cell
    // keeps its text.
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "c1r1");
}

TEST(EditLinkBase, ServicesWithoutAGridOrControlDoNothing) {
    TEditLink l(nullptr);
    Word k = VK_RETURN;
    l.EditKeyDown(nullptr, k, {});
    // The key must come back unchanged: a link with no grid may not swallow Enter.
    EXPECT_EQ(k, VK_RETURN);
    l.RestoreWinProc();
    l.SetFocus(true);
    l.SetRect(TRect{0, 0, 10, 10});
    l.FormExit(nullptr);
    EXPECT_EQ(l.GetCellValue(), "");
    EXPECT_EQ(l.GetEditorValue(), "");
    EXPECT_EQ(l.GetParent(), nullptr);
}

// ---- The rich editor ----------------------------------------------------------------------------

TEST(VekRichEdit, NeedsAGridOwner) {
    TForm f(nullptr);
    EXPECT_THROW(TVekRichEdit r(&f), EInvalidCast);
    EXPECT_THROW(TVekRichEdit r(nullptr), EInvalidCast);
}

TEST_F(EditGrid, RichSelectionFormats) {
    TVekRichEdit* re = g->InplaceRichEdit();
    re->SetText("H2O x2");
    struct Step {
        int start, length;
        // The format method to run on the selection, held as a member pointer so that each row of
        // the table can name another one.
        void (TVekRichEdit::*set)();
        bool normal, sub, super;
    };
    // In "H2O x2" position 1 is the first 2 and position 5 the last. The third step takes back the
    // second, while the subscript at position 1 stays for the checks below.
    const Step steps[] = {
        {1, 1, &TVekRichEdit::SelSubscript, false, true, false},
        {5, 1, &TVekRichEdit::SelSuperscript, false, false, true},
        {5, 1, &TVekRichEdit::SelNormal, true, false, false},
    };
    for (const Step& s : steps) {
        re->SetSelStart(s.start);
        re->SetSelLength(s.length);
        (re->*s.set)();
        EXPECT_EQ(re->IsSelNormal(), s.normal) << s.start;
        EXPECT_EQ(re->IsSelSubscript(), s.sub) << s.start;
        EXPECT_EQ(re->IsSelSuperscript(), s.super) << s.start;
    }
    // Other characters keep theirs; text typed after the subscript takes it on.
    re->SetSelStart(0);
    re->SetSelLength(1);
    EXPECT_TRUE(re->IsSelNormal());
    // The caret stands between the subscript 2 and the O. The inserted 2 becomes position 2 and
    // copies the subscript on its left; the O moves to position 3 and stays normal.
    re->SetSelStart(2);
    re->SetSelLength(0);
    re->SetSelText("2");
    EXPECT_EQ(re->Text(), "H22O x2");
    re->SetSelStart(2);
    re->SetSelLength(1);
    EXPECT_TRUE(re->IsSelSubscript());
    re->SetSelStart(3);
    re->SetSelLength(1);
    EXPECT_TRUE(re->IsSelNormal());
}

TEST_F(EditGrid, ConverterReportsTheSizeItsContentAsksFor) {
    TVekRichEdit* conv = g->RichEdit();
    conv->SetWidth(150);
    conv->SetText("한 줄");
    const int one = conv->ReqHeight();
    EXPECT_GT(one, 0);
    // The requested width follows the control's width, not the length of the text; only the height
    // depends on the content.
    EXPECT_EQ(conv->ReqWidth(), conv->ClientWidth());
    conv->SetText("한 줄\r\n두 줄\r\n세 줄");
    // Each CR LF pair counts as one line break, so the three lines need three times the height of
    // one.
    EXPECT_EQ(conv->ReqHeight(), 3 * one);
}

TEST_F(EditGrid, RichEditorGrowsTheRowWhileTypingButNotWhenLoaded) {
    Kind(edRichEdit);
    g->SetHeight(400);
    g->SetWidth(400);
    g->SizeWhileTyping()->SetHeight(true);
    int ended = 0;
    // Counts finished row resizes, so the test can tell a row that was never resized from one that
    // was resized to the same height.
    g->OnEndRowSize = [&](TObject*, int) { ++ended; };
    const int before = g->RowHeights(1);
    // A two-line cell loaded into the locked editor grows nothing.
    g->SetCellEx(1, 1, "첫 줄\r\n둘째 줄\r\n셋째 줄");
    Go(1, 1);
    g->ShowEditor();
    TVekRichEdit* re = g->InplaceRichEdit();
    ASSERT_EQ(g->EditControl(), re);
    EXPECT_EQ(g->RowHeights(1), before);
    EXPECT_EQ(ended, 0);
    g->HideInplaceEdit();

    g->SetCellEx(1, 2, "한 줄");
    Go(1, 2);
    g->ShowEditor();
    re->SetText("한 줄\r\n두 줄");
    const int h = re->RequestedRect().Height();
    ASSERT_GT(h, before);
    // The row gets 5 more than the text needs and the editor 4 more: a text 30 high gives a row of
    // 35 and an editor of 34.
    EXPECT_EQ(g->RowHeights(2), h + 5);
    EXPECT_EQ(re->Height(), h + 4);
    EXPECT_EQ(ended, 1);
    // Rows never shrink here.
    re->SetText("한 줄");
    EXPECT_EQ(g->RowHeights(2), h + 5);
    g->HideInplaceEdit();
}

TEST_F(EditGrid, UpInTheRichEditorWithoutWordWrapMovesToTheCellAbove) {
    Kind(edRichEdit);
    g->SetWordWrap(false);
    g->SetCellEx(1, 2, "아래");
    Go(1, 2);
    g->ShowEditor();
    TVekRichEdit* re = g->InplaceRichEdit();
    ASSERT_EQ(g->EditControl(), re);
    re->SetText("고침");
    Key(re, VK_UP);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(re->Visible());
    // Checks only that the edit was written; the exact stored form of a rich cell is left open
    // here.
    EXPECT_NE(g->GetCellEx(1, 2), "아래");
    // With word wrap the key stays in the editor.
    g->SetWordWrap(true);
    Go(1, 3);
    g->ShowEditor();
    Key(re, VK_UP);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_TRUE(re->Visible());
    g->HideInplaceEdit();
}

// The runs of a stored rich cell, read back.
std::vector<rtf::TTextRun> StoredRuns(ZIzeDavudaVeda* g, int c, int r) {
    std::vector<rtf::TTextRun> runs;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that
    // returns a value. If reading fails, the raw cell is printed and the test goes on with the
    // runs read so far.
    EXPECT_TRUE(rtf::ReadRuns(g->GetCellEx(c, r), runs)) << g->GetCellEx(c, r);
    return runs;
}

// Joins the bold runs, so the result doesn't depend on how the text was split into runs; a bold
// word stored in two runs reads the same.
AnsiString BoldText(const std::vector<rtf::TTextRun>& runs) {
    AnsiString bold;
    for (const rtf::TTextRun& run : runs)
        if (run.Style & fsBold) bold += run.Text;
    return bold;
}

AnsiString AllText(const std::vector<rtf::TTextRun>& runs) {
    AnsiString all;
    for (const rtf::TTextRun& run : runs) all += run.Text;
    return all;
}

TEST_F(EditGrid, TypingInTheRichEditorKeepsTheCellsFormatting) {
    Kind(edRichEdit);
    ShowOnForm();
    g->SetCellEx(1, 1, "{\\rtf1\\ansi\\ansicpg949 보통 \\b 굵게\\b0  끝\\i 기울임\\i0}");
    Go(1, 1);
    g->ShowEditor();
    TVekRichEdit* re = g->InplaceRichEdit();
    ASSERT_EQ(g->EditControl(), re);
    // The space that ends an RTF control word is not text, so of the two spaces after \b0 only one
    // remains.
    ASSERT_EQ(re->Text(), "보통 굵게 끝기울임");
    // The editor shows the bold word bold, not plain.
    EXPECT_EQ(qtdrv::WidgetCharStyle(re, 3), TFontStyles(fsBold));  // the bold word's first
    EXPECT_EQ(qtdrv::WidgetCharStyle(re, 1), TFontStyles(0));
    EXPECT_EQ(qtdrv::WidgetCharStyle(re, 7), TFontStyles(fsItalic));

    re->SetSelStart(int(re->Text().size()));
    re->SetSelLength(0);
    qtdrv::SendKey(re, qtdrv::Key_A, "x");
    ASSERT_EQ(re->Text(), "보통 굵게 끝기울임x");
    g->HideInplaceEdit();
    std::vector<rtf::TTextRun> runs = StoredRuns(g, 1, 1);
    EXPECT_EQ(AllText(runs), "보통 굵게 끝기울임x");
    EXPECT_EQ(BoldText(runs), "굵게");
    AnsiString italic;
    for (const rtf::TTextRun& run : runs)
        if (run.Style & fsItalic) italic += run.Text;
    // The typed character takes the look before it.
    EXPECT_EQ(italic, "기울임x");

    // A line break typed in the editor is stored, and the bold word stays bold.
    Go(1, 1);
    // Opens from the stored cell, so this half also checks that the formatting survives being
    // written and loaded again.
    g->ShowEditor();
    ASSERT_EQ(re->Text(), "보통 굵게 끝기울임x");
    // Position 2 falls after the first syllable, as the expected text below shows: a Hangul
    // syllable takes two selection positions here, while WidgetCharStyle above counts characters.
    re->SetSelStart(2);
    re->SetSelLength(0);
    qtdrv::SendKey(re, qtdrv::Key_Return, "\r");
    g->HideInplaceEdit();
    runs = StoredRuns(g, 1, 1);
    EXPECT_EQ(AllText(runs), "보\r\n통 굵게 끝기울임x");
    EXPECT_EQ(BoldText(runs), "굵게");
}

// The in-place rich editor reports each move of its caret and each change of its selection,
// by code or by key, to the grid's owner; setting the same selection again reports nothing.
TEST_F(EditGrid, TheRichEditorsSelectionChangesReachTheOwner) {
    Kind(edRichEdit);
    ShowOnForm();
    int changes = 0;
    g->OnRichEditSelectionChange = [&](TObject* Sender) {
        // The sender is the grid, not the rich editor inside it.
        EXPECT_EQ(Sender, g);
        ++changes;
    };
    g->SetCellEx(1, 1, "{\\rtf1\\ansi\\ansicpg949 abc \\b def\\b0}");
    Go(1, 1);
    g->ShowEditor();
    TVekRichEdit* re = g->InplaceRichEdit();
    ASSERT_EQ(g->EditControl(), re);
    re->SetSelStart(2);
    re->SetSelLength(0);
    // Loading the cell and placing the caret may report more than once, so the later checks count
    // from here instead of from zero.
    const int atTwo = changes;
    EXPECT_GE(atTwo, 1);
    re->SetSelStart(2);
    re->SetSelLength(0);
    EXPECT_EQ(changes, atTwo);
    re->SetSelLength(3);
    EXPECT_EQ(changes, atTwo + 1);
    // Left with three characters selected drops the selection. The caret and the length change
    // together, but that counts as one report.
    qtdrv::SendKey(re, qtdrv::Key_Left, "");
    EXPECT_EQ(changes, atTwo + 2);
    EXPECT_EQ(re->SelLength(), 0);
    g->HideInplaceEdit();
}

}  // namespace
