// The tab control: tab rectangles in one row and in many for each edge, the row table past
// 100 rows, the scroll buttons with their repeat and the hits behind them, selection by
// mouse, keys and accelerators with the OnChanging veto, pages kept in step with the tabs,
// the streamed tab index, and the painted faces.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoTabControl.h"
#include "SkinFixture.h"

namespace {

// Builds tab controls on the shared form and counts OnChange, so a test can tell a real selection
// change from one that was refused or never announced.
class TabControl : public SkinControlsTest, public ControlPicture {
protected:
    TZoCustomTabControl* Tabs(int w, int h, std::initializer_list<const char*> captions = {}) {
        auto* t = Child<TZoCustomTabControl>(Form(500, 400), 0, 0, w, h);
        // Attached before the captions arrive, so an OnChange raised by the first, automatic
        // selection would be counted as well.
        t->OnChange = [this](TObject*) { ++changes; };
        for (const char* c : captions) t->Tabs()->Add(c);
        return t;
    }
    // n tabs of one letter: each as short as a tab may be, 2 x (20 + 2) with a height of 20.
    TZoCustomTabControl* ShortTabs(int w, int h, int n) {
        TZoCustomTabControl* t = Tabs(w, h);
        t->SetTabHeight(20);
        // Holds back the updates until all the tabs are in, instead of one for each tab.
        t->Tabs()->BeginUpdate();
        for (int i = 0; i < n; ++i) t->Tabs()->Add("a");
        t->Tabs()->EndUpdate();
        return t;
    }
    int changes = 0;
};

// A tab height of 20 makes the strip 22 deep, so the body starts at 22. The tabs begin 2 pixels in
// and are 22 thick, 2 to 24, and so lie 2 pixels over the body's border. The bottom and right
// edges mirror this: 198 - 22 is 176, while the body ends at 178.
TEST_F(TabControl, ASingleRowOnEachEdge) {
    const struct {
        TTabPosition position;
        TRect first, second, border;
    } cases[] = {
        {tpTop, {2, 2, 62, 24}, {62, 2, 122, 24}, {0, 22, 300, 200}},
        {tpBottom, {2, 176, 62, 198}, {62, 176, 122, 198}, {0, 0, 300, 178}},
        {tpLeft, {2, 2, 24, 62}, {2, 62, 24, 122}, {22, 0, 300, 200}},
        {tpRight, {276, 2, 298, 62}, {276, 62, 298, 122}, {0, 0, 278, 200}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.position));
        auto* t = Tabs(300, 200, {"One", "Two", "Three"});
        t->SetTabWidth(60);
        t->SetTabHeight(20);
        t->SetTabPosition(k.position);
        // Moving the tabs to a side turns MultiLine on by itself, since tabs there are laid out in
        // rows.
        EXPECT_EQ(t->MultiLine(), k.position == tpLeft || k.position == tpRight);
        EXPECT_EQ(t->GetTabRect(0), k.first);
        EXPECT_EQ(t->GetTabRect(1), k.second);
        EXPECT_EQ(t->GetBorderRect(), k.border);
        TRect client{0, 0, 300, 200};
        t->AdjustClientRect(client);
        // The client area lies 3 pixels inside the body's border on each side, whichever edge has
        // the tabs.
        EXPECT_EQ(client, (TRect{k.border.Left + 3, k.border.Top + 3, k.border.Right - 3, k.border.Bottom - 3}));
        delete t;
    }
}

TEST_F(TabControl, MeasuredTabsInTheDefaultFont) {
    auto* t = Tabs(289, 193, {"A", "A much longer caption"});
    // No height has been set, so it comes from the font, and the checks below are written in terms
    // of it.
    const int h = t->GetTabHeight();
    EXPECT_GT(h, 10);
    EXPECT_EQ(t->GetTabWidth(0), 2 * (h + 2)) << "a short caption is still this long";
    EXPECT_GT(t->GetTabWidth(1), 2 * (h + 2));
    // There is no tab 2; asking for its width gives 0 and raises nothing.
    EXPECT_EQ(t->GetTabWidth(2), 0);
    EXPECT_EQ(t->GetTabRect(0), (TRect{2, 2, 2 + t->GetTabWidth(0), h + 4}));
    EXPECT_EQ(t->GetBorderRect().Top, h + 2);
    EXPECT_NO_THROW(t->SetMultiLine(false)) << "only tabs on the left or right need rows";
    t->SetTabPosition(tpLeft);
    try {
        t->SetMultiLine(false);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "MultiLine must be True when TabPosition is tpLeft or tpRight");
    }
    // The refused change must leave the property as it was.
    EXPECT_TRUE(t->MultiLine());
}

TEST_F(TabControl, RowsStretchTheirTabsAndTheSelectedRowSitsNextToTheBody) {
    // 142 pixels of room: three 44-pixel tabs and 10 spare, then one tab alone.
    auto* t = ShortTabs(146, 146, 4);
    t->SetMultiLine(true);
    ASSERT_EQ(t->GetTabRowCount(), 2);
    // The 10 spare pixels are shared as 10 / 3 = 3 each, which makes 47, 47 and, with the 1 left
    // over, 48. That is 142 again, so the row ends flush.
    EXPECT_EQ(t->GetTabExtendedWidth(0), 47);
    EXPECT_EQ(t->GetTabExtendedWidth(2), 48) << "the row's last tab takes the remainder";
    EXPECT_EQ(t->GetTabExtendedWidth(3), 142);
    // Tab 0 is selected, so its row lies next to the body and the row of tab 3 outside it. The
    // outer tab's rectangle also runs on to the body, from 2 to 44 and not just to 24, so the two
    // rows overlap and the inner one covers the outer.
    const struct {
        TTabPosition position;
        TRect tab0, tab1, tab3;
    } cases[] = {
        {tpTop, {2, 22, 49, 44}, {49, 22, 96, 44}, {2, 2, 144, 44}},
        {tpBottom, {2, 102, 49, 124}, {49, 102, 96, 124}, {2, 102, 144, 144}},
        {tpLeft, {22, 2, 44, 49}, {22, 49, 44, 96}, {2, 2, 44, 144}},
        {tpRight, {102, 2, 124, 49}, {102, 49, 124, 96}, {102, 2, 144, 144}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.position));
        t->SetTabPosition(k.position);
        EXPECT_EQ(t->GetTabRect(0), k.tab0);
        EXPECT_EQ(t->GetTabRect(1), k.tab1);
        EXPECT_EQ(t->GetTabRect(3), k.tab3);
    }
    t->SetTabPosition(tpTop);
    // Selecting the second row brings it next to the body; the first goes outward.
    t->SetTabIndex(3);
    EXPECT_EQ(t->GetTabRect(3), (TRect{2, 22, 144, 44}));
    EXPECT_EQ(t->GetTabRect(0), (TRect{2, 2, 49, 44}));
    // With ScrollOpposite the rows before it move to the bottom edge.
    t->SetScrollOpposite(true);
    // One row stays on top and takes 22, and the other takes 20 at the bottom, so the body runs
    // from 22 to 126. The moved tab starts 2 pixels earlier, at 124, to lie over the border.
    EXPECT_EQ(t->GetTabRect(0), (TRect{2, 124, 49, 146}));
    EXPECT_EQ(t->GetTabRect(3), (TRect{2, 2, 144, 24}));
    EXPECT_EQ(t->GetBorderRect(), (TRect{0, 22, 146, 126}));
    // Hit testing has to follow the row to the opposite edge.
    EXPECT_EQ(t->PtInTab(10, 130), 0);
    t->SetScrollOpposite(false);
    t->SetRaggedRight(true);
    // With a ragged right edge the tabs keep their own 44 pixels and the spare room stays empty.
    EXPECT_EQ(t->GetTabExtendedWidth(0), 44);
    t->SetRaggedRight(false);
    t->SetTabWidth(50);
    // A width set by hand is not stretched either: two tabs of 50 leave 42 of the 142 unused.
    EXPECT_EQ(t->GetTabExtendedWidth(0), 50);
}

TEST_F(TabControl, MoreThanAHundredRowsFitTheRowTable) {
    // Each tab is a row of its own.
    auto* t = ShortTabs(60, 400, 150);
    t->SetMultiLine(true);
    ASSERT_EQ(t->GetTabRowCount(), 150);
    // 99 and 100 stand on either side of the hundred mark; 0 and 149 are the ends of the table.
    for (int i : {0, 99, 100, 149}) {
        EXPECT_EQ(t->GetTabRow(i), i);
        EXPECT_TRUE(t->IsTabLastInRow(i));
        EXPECT_EQ(t->GetTabExtendedWidth(i), 56) << "alone in its row, as long as the row";
    }
    t->SetTabIndex(120);
    // Rows are 20 apart from 2 onward, so the innermost of 150 starts at 2982. The rows turn as in
    // a ring: with row 120 innermost, row 119 comes out at the far end.
    EXPECT_EQ(t->GetTabRect(120).Top, 150 * 20 + 2 - 20) << "next to the body";
    EXPECT_EQ(t->GetTabRect(119).Top, 2) << "the row before the selected one is outermost";
}

TEST_F(TabControl, AnOverflowingRowScrollsByItsButtons) {
    auto* t = Tabs(200, 100, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    t->Font()->SetSize(8);
    // Ten tabs of 60 need 600 pixels where the control has 200, so the buttons appear.
    t->SetTabWidth(60);
    t->SetTabHeight(20);
    ASSERT_TRUE(t->GetScrlBtnsVisible());
    EXPECT_EQ(t->GetRightScrlBtnRect(), (TRect{184, 4, 200, 20}));
    EXPECT_EQ(t->GetLeftScrlBtnRect(), (TRect{168, 4, 184, 20}));
    EXPECT_EQ(t->PtInTab(150, 10), 2);
    // By its place 190 belongs to tab 3, which covers 182 to 242. The buttons win, or a press on
    // them would select a tab.
    EXPECT_EQ(t->PtInTab(190, 10), -1) << "behind the buttons";
    // The left button ends at 20, but the strip below it is blocked as well.
    EXPECT_EQ(t->PtInTab(175, 22), -1) << "anywhere in the buttons' column of the strip";

    // A press on the right button scrolls at once, then by the timer: 300 ms, then 100 ms.
    t->Perform(WM_MOUSEMOVE, 0, MakeLParam(190, 10));
    t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(190, 10));
    EXPECT_TRUE(t->GetRightBtnPressed());
    EXPECT_EQ(t->FirstVisibleTab(), 1);
    ASSERT_NE(t->RepeatTimer(), nullptr);
    EXPECT_TRUE(t->RepeatTimer()->Enabled());
    EXPECT_EQ(t->RepeatTimer()->Interval(), 300u);
    // The handler is called directly, so the test neither waits nor depends on the clock.
    t->RepeatTimer()->OnTimer(t->RepeatTimer());
    EXPECT_EQ(t->FirstVisibleTab(), 2);
    EXPECT_EQ(t->RepeatTimer()->Interval(), 100u);
    // More ticks than there are tabs, so the scrolling has to find its own end.
    for (int i = 0; i < 20; ++i) t->RepeatTimer()->OnTimer(t->RepeatTimer());
    t->Perform(WM_LBUTTONUP, 0, MakeLParam(190, 10));
    EXPECT_FALSE(t->RepeatTimer()->Enabled());
    // It stops at the smallest first tab that shows the last one whole, left of the buttons.
    const int first = t->FirstVisibleTab();
    EXPECT_EQ(t->GetLastVisibleTab(true), 9);
    // 168 is the left edge of the buttons. Tabs 8 and 9 end at 122 and fit; starting with tab 7
    // would put the end of tab 9 at 182, under the buttons.
    EXPECT_LE(t->GetTabRect(9).Right, 168);
    t->ScrollTabs(-1);
    EXPECT_EQ(t->FirstVisibleTab(), first - 1);
    EXPECT_NE(t->GetLastVisibleTab(true), 9);
    // A step far too large stops at the first tab.
    t->ScrollTabs(-100);
    EXPECT_EQ(t->FirstVisibleTab(), 0);

    // Selecting a tab out of view scrolls it into view, clear of the buttons.
    t->SetTabIndex(7);
    TRect x;
    // The left button is the nearer of the two, so a tab clear of it is clear of both.
    EXPECT_FALSE(IntersectRect(x, t->GetTabRect(7), t->GetLeftScrlBtnRect()));
    EXPECT_GE(t->GetTabRect(7).Left, 2);
    t->SetTabIndex(0);
    EXPECT_EQ(t->FirstVisibleTab(), 0);
}

TEST_F(TabControl, ClicksKeysAndAcceleratorsSelectUnlessVetoed) {
    Form(500, 400, true);
    auto* t = Tabs(300, 200, {"&One", "&Two", "T&hree"});
    EXPECT_EQ(t->TabIndex(), 0) << "the first tab is selected as tabs arrive";
    const TRect r = t->GetTabRect(2);
    t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Left + 5, r.Top + 5));
    t->Perform(WM_LBUTTONUP, 0, MakeLParam(r.Left + 5, r.Top + 5));
    EXPECT_EQ(t->TabIndex(), 2);
    // Just the click has counted: selecting the first tab as the captions arrived raised no
    // OnChange.
    EXPECT_EQ(changes, 1);
    // Left and up go back, right and down go on, whatever the keys' direction on screen. At either
    // end the selection stays and does not wrap round.
    const struct {
        Word key;
        int from, to;
    } keys[] = {{VK_LEFT, 2, 1}, {VK_UP, 1, 0}, {VK_LEFT, 0, 0}, {VK_DOWN, 0, 1}, {VK_RIGHT, 2, 2}};
    for (const auto& k : keys) {
        t->SetTabIndex(k.from);
        t->Perform(WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(t->TabIndex(), k.to) << k.key << " from " << k.from;
    }
    // Tells the dialog handling to leave the arrow keys to this control; otherwise they would move
    // the focus.
    EXPECT_EQ(t->Perform(WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS));
    t->SetTabIndex(0);
    // The result 1 says that the key was used. The capital finds the small h in "T&hree", so case
    // does not matter; an unknown letter gives 0 and is left to others.
    EXPECT_EQ(t->Perform(CM_DIALOGCHAR, 'H', 0), 1);
    EXPECT_EQ(t->TabIndex(), 2);
    EXPECT_EQ(t->Perform(CM_DIALOGCHAR, 'X', 0), 0);

    // -2 is neither a tab nor the -1 for no tab, so it shows whether the handler ran.
    int asked = 0, seen = -2;
    t->OnChanging = [&](TObject*, bool& allow) {
        ++asked;
        seen = t->TabIndex();
        allow = false;
    };
    const int before = changes;
    // The new index is stored before the question is asked and put back after a refusal. A handler
    // that reads TabIndex therefore sees 0, while the caller finds 2 again and no OnChange.
    t->SetTabIndex(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, 0) << "OnChanging sees the new index";
    EXPECT_EQ(t->TabIndex(), 2);
    EXPECT_EQ(changes, before);
    // One below and one past the three tabs.
    for (int bad : {-1, 3}) {
        t->SetTabIndex(bad);
        EXPECT_EQ(asked, 1) << "out of range is ignored, not asked";
    }
}

// ---- Pages -------------------------------------------------------------------------------

class TabPages : public TabControl {
protected:
    TZoCustomTabControl* Paged(std::initializer_list<const char*> captions) {
        auto* t = Tabs(300, 200);
        // Comes before the captions, so that adding each one makes its page.
        t->SetUsePages(true);
        for (const char* c : captions) t->Tabs()->Add(c);
        return t;
    }
    static std::vector<AnsiString> Captions(TZoCustomTabControl* t) {
        std::vector<AnsiString> v;
        for (int i = 0; i < t->GetPageCount(); ++i) v.push_back(t->GetPage(i)->Text());
        return v;
    }
};

TEST_F(TabPages, EachCaptionGetsAPageAndTheSelectedOneShows) {
    auto* t = Paged({"A", "B", "A"});
    ASSERT_EQ(t->GetPageCount(), 3) << "two equal captions need two pages";
    EXPECT_EQ(Captions(t), (std::vector<AnsiString>{"A", "B", "A"}));
    // This differs from tabs without pages, where the first one stays selected as others arrive.
    EXPECT_EQ(t->TabIndex(), 2) << "a new caption's page is selected";
    EXPECT_EQ(t->ActivePage(), t->GetPage(2));
    EXPECT_TRUE(t->GetPage(2)->Visible());
    EXPECT_FALSE(t->GetPage(0)->Visible());
    TRect client{0, 0, 300, 200};
    t->AdjustClientRect(client);
    EXPECT_EQ(t->GetPage(2)->BoundsRect(), client);

    t->Tabs()->Insert(1, "C");
    EXPECT_EQ(Captions(t), (std::vector<AnsiString>{"A", "C", "B", "A"}));
    // The inserted page takes index 1 and is selected at once; the pages behind it move up.
    EXPECT_EQ(t->ActivePage(), t->GetPage(1));

    const TRect r = t->GetTabRect(0);
    t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Left + 5, r.Top + 5));
    EXPECT_EQ(t->ActivePage(), t->GetPage(0));
    EXPECT_TRUE(t->GetPage(0)->Visible());
    EXPECT_FALSE(t->GetPage(1)->Visible()) << "the page before is hidden";

    // The veto has to cover the page as well as the index, or the tab and the page shown would
    // part.
    t->OnChanging = [](TObject*, bool& allow) { allow = false; };
    t->SetTabIndex(3);
    EXPECT_EQ(t->ActivePage(), t->GetPage(0)) << "a vetoed change keeps the page";
    t->OnChanging = nullptr;

    // Goes the other way from the tests above: from the page to the tab list.
    t->GetPage(2)->SetText("Renamed");
    EXPECT_EQ(t->Tabs()->Get(2), "Renamed") << "a caption change reaches its tab";
}

TEST_F(TabPages, PagesHearWhenTheyStartAndStopShowing) {
    Form(500, 400, true);
    auto* t = Paged({"A", "B"});
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i) {
        TZoCustomTabSheet* p = t->GetPage(i);
        // A copy for the handlers, which run after this loop variable is gone.
        const std::string name = p->Text();
        p->OnShow = [&heard, name](TObject*) { heard.push_back("show " + name); };
        p->OnHide = [&heard, name](TObject*) { heard.push_back("hide " + name); };
    }
    ASSERT_EQ(t->ActivePage(), t->GetPage(1));
    t->SetTabIndex(0);
    // The old page is told first, so at no time do two pages believe they are showing.
    EXPECT_EQ(heard, (std::vector<std::string>{"hide B", "show A"}));
}

TEST_F(TabPages, TheActivePageShowsTheBodyBehindIt) {
    auto* t = Paged({"A", "B"});
    TZoCustomTabSheet* page = t->ActivePage();
    ASSERT_NE(page, nullptr);
    Paint(t);
    // The page's own area is the body's face; the body's edges lie outside it, where the
    // control drew them.
    const TRect b = t->GetBorderRect();
    int off = 0;
    // Every row but each seventh column is read, enough to catch an edge or a fill without
    // visiting all the pixels.
    for (int y = page->Top(); y < page->Top() + page->Height(); ++y)
        for (int x = page->Left(); x < page->Left() + page->Width(); x += 7) off += At(x, y) != Sys(clBtnFace);
    EXPECT_EQ(off, 0);
    // 20 pixels in lies below tab A. Below the selected tab B the line would be covered.
    EXPECT_EQ(At(b.Left + 20, b.Top), Sys(clBtnHighlight));
}

TEST_F(TabPages, HiddenPagesHaveNoTab) {
    auto* t = Paged({"A", "B", "C"});
    t->SetTabIndex(1);
    ASSERT_EQ(t->ActivePage(), t->GetPage(1));
    t->GetPage(0)->SetPageVisible(false);
    // The hidden page still exists, so from here page indexes and tab indexes differ by one.
    EXPECT_EQ(t->Tabs()->CommaText(), "B,C");
    // The tab index is what stays, not the page: index 1 was B and is now C.
    EXPECT_EQ(t->TabIndex(), 1);
    EXPECT_EQ(t->ActivePage(), t->GetPage(2)) << "the page that now has the same tab index";
    // -1 stands for a page without a tab, and below for a tab index that does not exist.
    EXPECT_EQ(t->GetTabIndexFromPageIndex(0), -1);
    EXPECT_EQ(t->GetTabIndexFromPageIndex(2), 1);
    EXPECT_EQ(t->GetPageIndexFromTabIndex(0), 1);
    EXPECT_EQ(t->GetPageIndexFromTabIndex(5), -1);
    t->GetPage(0)->SetPageVisible(true);
    // The tab returns to its place in page order and is not added at the end.
    EXPECT_EQ(t->Tabs()->CommaText(), "A,B,C");
}

TEST_F(TabPages, RemovingPages) {
    auto* t = Paged({"A", "B", "C"});
    t->SetTabIndex(2);
    TZoCustomTabSheet* active = t->GetPage(2);
    // Watches the page, because the pointer itself may not be used once the page is freed.
    TFreeWatcher watch(active);
    t->RemovePage(active);
    EXPECT_EQ(watch.Freed, 1) << "a removed page is freed";
    EXPECT_EQ(t->Tabs()->CommaText(), "A,B");
    // Removing the active page selects the first one, not its neighbour.
    EXPECT_EQ(t->TabIndex(), 0);
    EXPECT_EQ(t->ActivePage(), t->GetPage(0));
    EXPECT_TRUE(t->GetPage(0)->Visible());

    // Deleting must have the same effect on the tabs as RemovePage, or a tab would be left
    // pointing to a freed page.
    delete t->GetPage(1);  // a page freed by itself leaves its control
    EXPECT_EQ(t->Tabs()->CommaText(), "A");
    t->RemovePage(t->GetPage(0));
    EXPECT_EQ(t->GetPageCount(), 0);
    // With the last page gone the control falls back to no selection.
    EXPECT_EQ(t->TabIndex(), -1);
    EXPECT_EQ(t->ActivePage(), nullptr);

    auto* sheet = new TZoCustomTabSheet(Form());
    t->AddPage(sheet);
    // A sheet without a caption gets a numbered one, so that its tab can be read.
    EXPECT_EQ(sheet->Text(), "New Page 0");
    EXPECT_EQ(sheet->TabControl(), t);
    // Moving a page to another control takes it out of this one.
    auto* other = Tabs(300, 200);
    other->SetUsePages(true);
    sheet->SetTabControl(other);
    // A sheet belongs to one control at a time, so the move has to clear the old list too.
    EXPECT_EQ(t->GetPageCount(), 0);
    EXPECT_EQ(other->GetPage(0), sheet);
}

TEST_F(TabPages, TheStreamedTabIndexSelectsItsPageWhenLoaded) {
    std::unique_ptr<TPersistent> made(FindClass("TZoCustomTabSheet")());
    EXPECT_NE(dynamic_cast<TZoCustomTabSheet*>(made.get()), nullptr) << "streams make sheets by name";

    auto* t = Tabs(300, 200);
    // Imitates a form being read, when sheets arrive one by one as objects of their own and name
    // their control.
    t->SetComponentState(t->ComponentState() | csLoading);
    t->SetUsePages(true);
    std::vector<TZoCustomTabSheet*> sheets;
    for (const char* c : {"A", "B", "C"}) {
        auto* s = new TZoCustomTabSheet(Form());
        s->SetText(c);
        s->SetTabControl(t);
        sheets.push_back(s);
    }
    // The index is kept while loading and takes effect in Loaded, when all the sheets are there.
    t->SetTabIndex(2);
    EXPECT_EQ(t->GetPageCount(), 3) << "no page is made while loading";
    // Has to come last: it is the step that shows the chosen page and hides the others.
    t->Loaded();
    EXPECT_EQ(t->ActivePage(), sheets[2]);
    EXPECT_TRUE(sheets[2]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(t->Tabs()->CommaText(), "A,B,C");
}

// ---- Painting ------------------------------------------------------------------------------

TEST_F(TabControl, TheSelectedTabStandsOutOverTheBorder) {
    // With a width of 60 the tabs cover 2 to 62, 62 to 122 and 122 to 182, which places the pixels
    // read below.
    auto* t = Tabs(300, 200, {"One", "Two", "Three"});
    t->SetTabWidth(60);
    t->SetTabHeight(20);
    t->SetTabIndex(1);
    Paint(t);
    // The border's outer edge, highlight on top; the selected tab breaks through it.
    EXPECT_EQ(At(10, 22), Sys(clBtnHighlight));
    // The selected tab's 2 extra pixels close the gap to the body, so tab and body look like one
    // surface.
    EXPECT_EQ(At(90, 22), Sys(clBtnFace)) << "the selected tab covers the border line";
    EXPECT_EQ(At(90, 0), Sys(clBtnHighlight)) << "the selected tab is 2 pixels taller";
    EXPECT_EQ(At(30, 2), Sys(clBtnHighlight)) << "an unselected tab's top line";
    EXPECT_EQ(At(30, 0), Sys(clBtnFace)) << "above an unselected tab: the background";
    // The third tab ends before 182, so its outer line is column 181 and the shadow column 180.
    EXPECT_EQ(At(181, 10), Sys(cl3DDkShadow)) << "an unselected tab's right side";
    EXPECT_EQ(At(180, 10), Sys(clBtnShadow)) << "and its shadow inside";
    EXPECT_EQ(At(150, 100), Sys(clBtnFace)) << "the body";
    EXPECT_EQ(At(299, 100), Sys(cl3DDkShadow));

    // Tabs on the left carry their captions sideways.
    t->SetTabPosition(tpLeft);
    Paint(t);
    const TRect r = t->GetTabRect(0);
    int ink = 0;
    // Stays 3 pixels inside the tab so that its edges are not taken for text.
    for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
        for (int x = r.Left + 3; x < r.Right - 3; ++x) ink += At(x, y) != Sys(clBtnFace);
    EXPECT_GT(ink, 10);

    std::vector<int> drawn;
    t->SetOwnerDraw(true);
    t->OnDrawTab = [&](TZoCustomTabControl*, int i, const TRect&, bool active) {
        // A minus marks the selected tab. That works here because tab 1 is selected; tab 0 could
        // not carry the sign.
        drawn.push_back(active ? -i : i);
    };
    Paint(t);
    // Tabs on a side are drawn in rows, where a neighbour drawn later could cover the selected
    // tab's overlap, so it is drawn once more at the end.
    EXPECT_EQ(drawn, (std::vector<int>{0, -1, 2, -1})) << "row by row, the selected one again last";
}

TEST_F(TabControl, TheHotTabFollowsThePointerAndGoesWhenItLeaves) {
    auto* t = Tabs(300, 200, {"One", "Two"});
    t->SetHotTrack(true);
    const TRect r = t->GetTabRect(1);
    t->Perform(WM_MOUSEMOVE, 0, MakeLParam(r.Left + 5, r.Top + 5));
    EXPECT_EQ(t->HotTab(), 1);
    // A point in the body, over no tab.
    t->Perform(WM_MOUSEMOVE, 0, MakeLParam(150, 150));
    EXPECT_EQ(t->HotTab(), -1);
    t->Perform(WM_MOUSEMOVE, 0, MakeLParam(r.Left + 5, r.Top + 5));
    // Once the pointer is outside the control no further move arrives, so leaving has to clear the
    // hot tab by itself.
    t->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(t->HotTab(), -1);
}

// Counts the captions drawn.
class TCountingTabs : public TZoCustomTabControl {
public:
    using TZoCustomTabControl::TZoCustomTabControl;
    int texts = 0;

protected:
    // Counts and then draws as usual, so the painting under test stays the same.
    void DrawTabText(int Index, TTabPosition Position, TRect Rect) override {
        ++texts;
        TZoCustomTabControl::DrawTabText(Index, Position, Rect);
    }
};

TEST_F(TabControl, ATabTooShortForItsCaptionDrawsNone) {
    // The limit lies between 8 and 9 pixels. At 9 both captions are drawn: twice in a single row,
    // three times on the left, where the selected tab is painted again. At 8 there is no call at
    // all, not a call with an empty rectangle.
    const struct {
        TTabPosition position;
        int width, texts;
    } cases[] = {{tpTop, 8, 0}, {tpTop, 9, 2}, {tpLeft, 8, 0}, {tpLeft, 9, 3}};  // rows draw the selected tab twice
    for (const auto& k : cases) {
        auto* t = new TCountingTabs(Form(500, 400));
        t->SetParent(Form());
        t->SetBounds(0, 0, 300, 200);
        t->Tabs()->Add("A caption far longer than its tab");
        t->Tabs()->Add("B");
        // The position comes first because moving the tabs to the left also switches to rows; the
        // width then applies to that layout.
        t->SetTabPosition(k.position);
        t->SetTabWidth(k.width);
        Paint(t);
        EXPECT_EQ(t->texts, k.texts) << int(k.position) << " " << k.width;
        // Removed so that the next case paints alone on the shared form.
        delete t;
    }
}

}  // namespace
