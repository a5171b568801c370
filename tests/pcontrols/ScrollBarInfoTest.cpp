// zv: utf-8 literals
// Where a window's scroll bars lie and what they hold: the platform's bars over self-drawn
// windows, the toolkit's bars of native scroll areas (memo, tree and list views), the track
// position a thumb request reads, and the scrolling windows that move their children.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeWidget>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScrollBarInfo.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

class BarInfo : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = Form(400, 300, true);
    }
    static SCROLLINFO Info(TWinControl* c, int bar) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(c->Handle(), bar, &si));
        return si;
    }
    TForm* form = nullptr;
};

// A memo that counts the changes of its bars.
class CountingMemo : public TMemo {
public:
    using TMemo::TMemo;
    int changes[2] = {0, 0};

protected:
    void ScrollBarChanged(int Bar) override { ++changes[Bar]; }
};

// The arrow of a vertical bar is as tall as the bar is wide, and as the thumb.
TEST_F(BarInfo, ArrowMetrics) {
    EXPECT_GT(GetSystemMetrics(SM_CYVSCROLL), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYVSCROLL), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(GetSystemMetrics(SM_CYVSCROLL), GetSystemMetrics(SM_CYVTHUMB));
}

// The platform's bars over a self-drawn window: their screen rectangle while shown.
TEST_F(BarInfo, SelfDrawnWindowsBars) {
    auto* c = new TCustomControl(form);
    c->SetParent(form);
    c->SetBounds(20, 30, 200, 150);
    c->SetWindowBorder(wbSunken3D);
    c->SetWindowScrollBars(ssBoth);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 999;
    si.nPage = 100;
    c->SetScrollInfo(SB_VERT, si, true);
    si.nMax = 10;
    si.nPage = 50;
    c->SetScrollInfo(SB_HORZ, si, true);
    qtdrv::ProcessEvents();
    SCROLLBARINFO info;
    ASSERT_TRUE(GetScrollBarInfo(c->Handle(), OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    const TPoint o = c->ClientToScreen({0, 0});
    const TRect ins = c->NonClientInsets();
    const int left = o.X - ins.Left, top = o.Y - ins.Top;
    EXPECT_EQ(info.rcScrollBar, (TRect{left + 200 - 2 - 16, top + 2, left + 200 - 2, top + 150 - 2}));
    ASSERT_TRUE(GetScrollBarInfo(c->Handle(), OBJID_HSCROLL, &info));
    EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    EXPECT_TRUE(info.rcScrollBar.Width() == 0);

    // Refused: a record of another size, another object, a window that is no control's.
    info.cbSize = 56;
    EXPECT_FALSE(GetScrollBarInfo(c->Handle(), OBJID_VSCROLL, &info));
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetScrollBarInfo(c->Handle(), -4, &info));
    EXPECT_FALSE(GetScrollBarInfo(nullptr, OBJID_VSCROLL, &info));
}

// The track position moves alone only when asked alone; a position set carries it along.
TEST_F(BarInfo, TrackPositionTakenWithoutThePosition) {
    for (bool window : {false, true}) {
        auto* c = new TCustomControl(form);
        c->SetWindowScrollBars(ssVertical);
        if (window) {
            c->SetParent(form);
            c->HandleNeeded();
        }
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = 99999;
        si.nPage = 10;
        si.nPos = 5;
        c->SetScrollInfo(SB_VERT, si, true);
        struct Case {
            UINT mask;
            int pos, track;  // asked
            int wantPos, wantTrack;
        };
        const Case cases[] = {
            {SIF_TRACKPOS, 0, 70000, 5, 70000},
            {SIF_TRACKPOS, 0, 200000, 5, 99990},  // where the last page starts
            {SIF_ALL, 40, 0, 40, 40},
            {SIF_POS, 41, 9, 41, 41},
        };
        for (const Case& k : cases) {
            SCROLLINFO in;
            in.fMask = k.mask;
            if (k.mask & SIF_RANGE) {
                in.nMax = 99999;
                in.nPage = 10;
            }
            in.nPos = k.pos;
            in.nTrackPos = k.track;
            c->SetScrollInfo(SB_VERT, in, true);
            SCROLLINFO out;
            out.fMask = SIF_POS | SIF_TRACKPOS;
            c->GetScrollInfo(SB_VERT, out);
            EXPECT_EQ(out.nPos, k.wantPos) << window << " " << k.track;
            EXPECT_EQ(out.nTrackPos, k.wantTrack) << window << " " << k.track;
        }
        delete c;
    }
}

// A memo's own bars answer as window bars: Qt's range ends where the last page starts, a
// window's at the last line. Requests sent from code work them, and every change is heard.
TEST_F(BarInfo, NativeScrollAreaBars) {
    auto* m = new CountingMemo(form);
    m->SetParent(form);
    m->SetBounds(10, 10, 200, 120);
    m->SetScrollBars(ssVertical);
    for (int i = 0; i < 300; ++i) m->Lines()->Add(Format("line %d", i));
    qtdrv::ProcessEvents();
    QScrollBar* sb = NativeScrollBar(m, SB_VERT);
    ASSERT_NE(sb, nullptr);
    SCROLLINFO si = Info(m, SB_VERT);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nPage, UINT(sb->pageStep()));
    EXPECT_EQ(si.nMax, sb->maximum() + sb->pageStep() - 1);
    const int page = int(si.nPage), last = sb->maximum();
    ASSERT_GT(page, 1);

    SCROLLBARINFO info;
    ASSERT_TRUE(GetScrollBarInfo(m->Handle(), OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    const QPoint g = sb->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(info.rcScrollBar, (TRect{g.x(), g.y(), g.x() + sb->width(), g.y() + sb->height()}));
    ASSERT_TRUE(GetScrollBarInfo(m->Handle(), OBJID_HSCROLL, &info));
    EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    const TRect client = WindowClientArea(m);
    EXPECT_LE(client.Right, g.x() - m->ClientToScreen({0, 0}).X) << "the viewport ends at the bar";

    struct Case {
        WPARAM request;
        int pos;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 1}, {SB_LINEDOWN, 2}, {SB_LINEUP, 1}, {SB_PAGEDOWN, 1 + page},
        {SB_BOTTOM, last}, {SB_TOP, 0}, {SB_THUMBPOSITION | (WPARAM(37) << 16), 37},
    };
    for (const Case& k : cases) {
        const int before = m->changes[SB_VERT];
        m->Perform(WM_VSCROLL, k.request, 0);
        qtdrv::ProcessEvents();
        EXPECT_EQ(Info(m, SB_VERT).nPos, k.pos) << k.request;
        EXPECT_GT(m->changes[SB_VERT], before) << k.request;
    }
    // SetScrollInfo moves the toolkit's bar as well.
    si.fMask = SIF_POS;
    si.nPos = 12;
    EXPECT_EQ(SetScrollInfo(m->Handle(), SB_VERT, &si, true), 12);
    EXPECT_EQ(sb->value(), 12);
}

// A thumb request whose word cannot hold the position goes where the track position says.
TEST_F(BarInfo, NativeThumbPastTheWord) {
    auto* lv = new TListView(form);
    lv->SetParent(form);
    lv->SetBounds(10, 10, 150, 100);
    lv->Items()->BeginUpdate();
    for (int i = 0; i < 5000; ++i) lv->Items()->Add(Format("item %d", i));
    lv->Items()->EndUpdate();
    qtdrv::ProcessEvents();
    ASSERT_GT(Info(lv, SB_VERT).nMax, 70000) << "pixels of 5000 rows";
    SCROLLINFO track;
    track.fMask = SIF_TRACKPOS;
    track.nTrackPos = 70000;
    lv->SetScrollInfo(SB_VERT, track, false);
    lv->Perform(WM_VSCROLL, SB_THUMBPOSITION | (WPARAM(Word(70000)) << 16), 0);
    EXPECT_EQ(Info(lv, SB_VERT).nPos, 70000);
    // The word alone, when it disagrees with the track.
    lv->Perform(WM_VSCROLL, SB_THUMBTRACK | (WPARAM(300) << 16), 0);
    EXPECT_EQ(Info(lv, SB_VERT).nPos, 300);
    EXPECT_TRUE(lv->Scroll(0, 50));
    EXPECT_EQ(Info(lv, SB_VERT).nPos, 350);
    delete lv;
    TListView detached(nullptr);
    EXPECT_FALSE(detached.Scroll(0, 10)) << "no window";
}

// A tree view's lines hang below the line one tab less deep.
TEST_F(BarInfo, TreeViewLinesByTabs) {
    auto* tv = new TTreeView(form);
    tv->SetParent(form);
    tv->Items()->Add("a");
    tv->Items()->Add("\ta1");
    tv->Items()->Add("\t\ta11");
    tv->Items()->Add("\ta2");
    tv->Items()->Add("b");
    tv->Items()->Add("\t\t\tdeep");  // deeper than the line before allows: one level down
    auto* tw = qobject_cast<QTreeWidget*>(tv->Widget());
    ASSERT_NE(tw, nullptr);
    ASSERT_EQ(tw->topLevelItemCount(), 2);
    EXPECT_EQ(tw->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tw->topLevelItem(0)->child(0)->child(0)->text(0), "a11");
    EXPECT_EQ(tw->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tw->topLevelItem(1)->child(0)->text(0), "deep");
}

// A scroll box shows its bars while a child reaches past it, and scrolling moves the
// children.
TEST_F(BarInfo, ScrollBoxMovesItsChildren) {
    auto* box = new TScrollBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 200, 150);
    auto* inner = new TPanel(box);
    inner->SetParent(box);
    inner->SetBounds(0, 0, 100, 600);
    qtdrv::ProcessEvents();
    SCROLLBARINFO info;
    ASSERT_TRUE(GetScrollBarInfo(box->Handle(), OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    ASSERT_TRUE(GetScrollBarInfo(box->Handle(), OBJID_HSCROLL, &info));
    EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    EXPECT_EQ(Info(box, SB_VERT).nMax, 599);
    box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(inner->Top(), -8);
    box->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(inner->Top() + 600, box->ClientHeight()) << "the child's end at the bottom";
    box->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(inner->Top(), 0);
    // The child shrinks to fit: no bar is left.
    inner->SetBounds(0, 0, 100, 50);
    ASSERT_TRUE(GetScrollBarInfo(box->Handle(), OBJID_VSCROLL, &info));
    EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
}

}  // namespace
