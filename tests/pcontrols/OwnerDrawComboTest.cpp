// Owner-drawn combo boxes: rows ItemHeight tall, each painted by OnDrawItem on the box's
// canvas (or by the default drawing), the box's own field too.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/StdCtrls.h"

namespace {
struct DrawCall {
    int Index;
    TRect Rect;
    TOwnerDrawState State;
};

constexpr TColor RowColors[] = {clRed, clLime, clBlue, clYellow, clAqua};

// The rows of the list's last paint (the list may be painted more than once while shown).
std::vector<DrawCall> LastPass(const std::vector<DrawCall>& calls) {
    std::vector<DrawCall> rows;
    for (const DrawCall& d : calls) {
        if (d.State.Contains(odComboBoxEdit)) continue;
        if (d.Index == 0) rows.clear();
        rows.push_back(d);
    }
    return rows;
}
}  // namespace

using OwnerDrawCombo = ControlsTest;

// Every visible row is asked for once per paint, at its place in the list, the current one
// selected; what the handler paints is what the list shows.
TEST_F(OwnerDrawCombo, HandlerPaintsEachRowInItsRect) {
    struct Case {
        TComboBoxStyle Style;
        int ItemHeight;
        int DropDownCount;
    };
    for (const Case& c : {Case{csOwnerDrawFixed, 16, 5}, Case{csOwnerDrawFixed, 24, 3},
                          Case{csOwnerDrawVariable, 20, 5}}) {
        SCOPED_TRACE(c.ItemHeight);
        auto* combo = Child<TComboBox>(Form(), 10, 10, 120, 21);
        combo->SetStyle(c.Style);
        combo->SetItemHeight(c.ItemHeight);
        combo->SetDropDownCount(c.DropDownCount);
        for (const char* s : {"01", "02", "03", "04", "05"}) combo->Items()->Add(s);
        combo->SetItemIndex(1);
        std::vector<DrawCall> calls;
        combo->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
            calls.push_back({index, rect, state});
            TCanvas* canvas = static_cast<TComboBox*>(control)->Canvas();
            canvas->Brush()->SetColor(RowColors[index]);
            canvas->FillRect(rect);
        };
        combo->HandleNeeded();
        TBitmap shot;
        qtdrv::GrabComboDropDown(combo, shot);

        std::vector<DrawCall> rows = LastPass(calls);
        ASSERT_EQ(int(rows.size()), c.DropDownCount);
        for (int i = 0; i < c.DropDownCount; ++i) {
            const DrawCall& d = rows[i];
            EXPECT_EQ(d.Index, i);
            EXPECT_EQ(d.Rect.Top, i * c.ItemHeight);
            EXPECT_EQ(d.Rect.Height(), c.ItemHeight);
            EXPECT_GE(d.Rect.Width(), 100);
            EXPECT_EQ(d.State.Contains(odSelected), i == 1) << i;
            EXPECT_FALSE(d.State.Contains(odComboBoxEdit));
            EXPECT_EQ(shot.Canvas()->Pixels(d.Rect.Left + 5, d.Rect.Top + c.ItemHeight / 2),
                      RowColors[i]) << i;
        }
        EXPECT_EQ(qtdrv::ComboDropDownRows(combo), c.DropDownCount);
        delete combo;
    }
}

// A variable list asks for each row's height; the rows follow one another.
TEST_F(OwnerDrawCombo, VariableRowsTakeTheMeasuredHeight) {
    auto* combo = Child<TComboBox>(Form(), 10, 10, 120, 21);
    combo->SetStyle(csOwnerDrawVariable);
    for (const char* s : {"a", "b", "c"}) combo->Items()->Add(s);
    combo->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + 5 * index; };
    std::vector<DrawCall> calls;
    combo->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        calls.push_back({index, rect, state});
    };
    combo->HandleNeeded();
    TBitmap shot;
    qtdrv::GrabComboDropDown(combo, shot);
    std::vector<DrawCall> rows = LastPass(calls);
    ASSERT_EQ(rows.size(), 3u);
    const int tops[] = {0, 10, 25}, heights[] = {10, 15, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].Rect.Top, tops[i]) << i;
        EXPECT_EQ(rows[i].Rect.Height(), heights[i]) << i;
    }
}

// The box's field: the chosen item through the handler with odComboBoxEdit; without a
// choice it is only filled. Without a handler the rows show the items' text on the window
// colour, the current one on the highlight colour.
TEST_F(OwnerDrawCombo, FieldAndDefaultDrawing) {
    auto* combo = Child<TComboBox>(Form(), 10, 10, 120, 21);
    combo->SetStyle(csOwnerDrawFixed);
    for (const char* s : {"가나", "다라"}) combo->Items()->Add(s);
    std::vector<DrawCall> calls;
    combo->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        calls.push_back({index, rect, state});
    };
    combo->HandleNeeded();
    TBitmap box;
    qtdrv::Grab(combo, box);
    EXPECT_TRUE(calls.empty());  // nothing chosen
    combo->SetItemIndex(1);
    qtdrv::Grab(combo, box);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Index, 1);
    EXPECT_TRUE(calls[0].State.Contains(odComboBoxEdit));
    EXPECT_TRUE(calls[0].Rect.Left >= 0 && calls[0].Rect.Right <= combo->Width());
    EXPECT_EQ(combo->Text(), "다라");

    combo->OnDrawItem = nullptr;
    combo->SetItemIndex(0);
    TBitmap shot;
    qtdrv::GrabComboDropDown(combo, shot);
    auto inkIn = [&](int top, TColor ground) {
        bool ground_seen = false, ink = false;
        for (int y = top; y < top + 16; ++y)
            for (int x = 0; x < 40; ++x) {
                TColor px = shot.Canvas()->Pixels(x, y);
                if (px == ColorToRGB(ground)) ground_seen = true;
                else ink = true;
            }
        return ground_seen && ink;
    };
    EXPECT_TRUE(inkIn(0, clHighlight));
    EXPECT_TRUE(inkIn(16, clWindow));
}

// A closed owner-drawn box is its field (ItemHeight) in its frame, whatever height it was
// given, also after the item height or the style changes; other styles keep their height.
TEST_F(OwnerDrawCombo, ClosedBoxTakesItsHeightFromTheItemHeight) {
    struct Case {
        TComboBoxStyle Style;
        int ItemHeight;
        int Expected;
    };
    for (const Case& c : {Case{csOwnerDrawFixed, 16, 22}, Case{csOwnerDrawFixed, 24, 30},
                          Case{csOwnerDrawVariable, 13, 19}, Case{csDropDownList, 16, 21},
                          Case{csDropDown, 30, 21}}) {
        SCOPED_TRACE(testing::Message() << c.Style << " " << c.ItemHeight);
        auto* combo = Child<TComboBox>(Form(), 10, 10, 120, 21);
        combo->SetStyle(c.Style);
        combo->SetItemHeight(c.ItemHeight);
        EXPECT_EQ(combo->Height(), c.Expected);
        combo->SetBounds(10, 40, 90, 50);
        EXPECT_EQ(combo->Height(), c.Style == csDropDownList || c.Style == csDropDown ? 50 : c.Expected);
        combo->SetHeight(c.Expected);
        combo->HandleNeeded();
        EXPECT_EQ(qtdrv::WidgetGeometry(combo).Height(), c.Expected);
        delete combo;
    }
    auto* combo = Child<TComboBox>(Form(), 10, 10, 120, 21);
    combo->SetItemHeight(16);
    combo->HandleNeeded();
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_EQ(combo->Height(), 22);
    EXPECT_EQ(qtdrv::WidgetGeometry(combo).Height(), 22);
    combo->SetItemHeight(20);
    EXPECT_EQ(qtdrv::WidgetGeometry(combo).Height(), 26);
}

// A plain drop-down list gives its rows the height its font's glyphs need: the Korean text
// and the brackets of neighbouring rows never touch, so each row's ink is a band of its own.
TEST(ComboRows, KoreanTextOfNeighbouringRowsDoesNotTouch) {
    InitForms();
    zvtest::TScriptedDialogs dialogs;
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.Font()->SetName("굴림체");
    form.Font()->SetStyle(TFontStyles(fsBold));
    for (int size : {8, 9, 12}) {
        SCOPED_TRACE(size);
        auto* combo = new TComboBox(&form);
        combo->SetParent(&form);
        combo->SetBounds(10, 10, 300, 21);
        combo->Font()->SetSize(size);
        combo->SetStyle(csDropDownList);
        combo->SetDropDownCount(6);
        for (const char* s : {"1(본사 30문항,50문항 공용)", "2(본사 30문항전용)", "4(울산지역-40문항반쉬트지)",
                              "6(부산주노카드)", "7(부산한명48문항카드)", "11(모다40문항카드)"})
            combo->Items()->Add(s);
        combo->HandleNeeded();
        TBitmap shot;
        qtdrv::GrabComboDropDown(combo, shot);
        TCanvas* c = shot.Canvas();
        int bands = 0;
        bool inked = false;
        for (int y = 0; y < shot.Height(); ++y) {
            const TColor ground = c->Pixels(shot.Width() - 3, y);
            bool ink = false;
            // Right of the frame the current row may carry.
            for (int x = 3; x < 200 && !ink; ++x) ink = c->Pixels(x, y) != ground;
            if (ink && !inked) ++bands;
            inked = ink;
        }
        EXPECT_EQ(bands, 6);
        delete combo;
    }
}
