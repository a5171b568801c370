// The option objects: clamping setters, which changes notify, and copying between owners.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "skin/ZoOptions.h"

namespace {

// A size of zero or less is stored as given but clears Enabled, so -3 stays -3, while 25 is cut to
// 20 and leaves Enabled alone.
TEST(Options, ShadowSizeSwitchesOffAtZeroAndStopsAtTwenty) {
    struct Case {
        int size;
        int stored;
        bool enabled;
    } const cases[] = {{0, 0, false}, {-3, -3, false}, {25, 20, true}, {7, 7, true}};
    for (const Case& c : cases) {
        TZoShadow s;
        s.SetEnabled(true);
        int changes = 0;
        // The handler is attached after SetEnabled(true), so that first change stays out of the
        // count. Setting size 0 then alters both Size and Enabled, yet must notify only once.
        s.OnChange = [&](TObject* sender) {
            EXPECT_EQ(sender, &s);
            ++changes;
        };
        s.SetSize(c.size);
        EXPECT_EQ(s.Size(), c.stored) << c.size;
        EXPECT_EQ(s.Enabled(), c.enabled) << c.size;
        EXPECT_EQ(changes, 1) << c.size;
    }
    TZoShadow s;
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    // 4 and false are what a new shadow already holds, so this works only while the setters
    // compare before they notify.
    s.SetSize(4);
    s.SetEnabled(false);
    EXPECT_EQ(changes, 0) << "defaults again notify nothing";
}

TEST(Options, ClampedRanges) {
    struct Case {
        const char* what;
        int value;
        int expected;
    } const cases[] = {
        {"gravitation", 0, 1},  {"gravitation", 60, 50}, {"gravitation", 33, 33},
        {"time", 10, 50},       {"time", 10000, 9000},   {"time", 50, 50},
        {"resolution", 0, 1},   {"resolution", 11, 10},  {"resolution", 4, 4},
        {"tiles", -1, 1},       {"tiles", 21, 20},       {"tiles", 2, 2},
    };
    for (const Case& c : cases) {
        TZoGravitation g;
        TZoAnimation a;
        int got = 0;
        // The copy into AnsiString makes == compare characters; two const char pointers would
        // compare addresses.
        const AnsiString what = c.what;
        if (what == "gravitation") {
            g.SetSize(c.value);
            got = g.Size();
        } else if (what == "time") {
            a.SetTime(c.value);
            got = a.Time();
        } else if (what == "resolution") {
            a.SetResolution(c.value);
            got = a.Resolution();
        } else {
            // "tiles" gets here as the remaining case, so a new row with a mistyped name would be
            // tested as a tile count.
            a.SetTileCount(c.value);
            got = a.TileCount();
        }
        EXPECT_EQ(got, c.expected) << c.what << " " << c.value;
    }
}

TEST(Options, Defaults) {
    TZoGravitation g;
    EXPECT_TRUE(g.Enabled());
    EXPECT_EQ(g.Size(), 20);
    EXPECT_EQ(g.Kind(), kgkDock);
    TZoDragging d;
    EXPECT_TRUE(d.Sizeable && d.Moveable);
    EXPECT_EQ(d.DragMode, kfdmFullDrag);
    TZoAnimation a;
    EXPECT_FALSE(a.Enabled);
    EXPECT_EQ(a.Time(), 400);
    EXPECT_EQ(a.Resolution(), 1);
    EXPECT_EQ(a.TileCount(), 1);
    EXPECT_EQ(a.Effect, keFade);
    EXPECT_EQ(a.Direction, kdNone);
    TZoShadow s;
    EXPECT_FALSE(s.Enabled());
    EXPECT_EQ(s.Size(), 4);
}

TEST(Options, AssignCopiesEverything) {
    // The values set here differ from the defaults (900 against 400, 3 and 4 against 1), so a
    // field that Assign skipped would show up as its default in b.
    TZoAnimation a;
    a.Enabled = true;
    a.SetTime(900);
    a.SetResolution(3);
    a.SetTileCount(4);
    a.Effect = keDiamondOut;
    a.Direction = kdRotate270;
    TZoAnimation b;
    b.Assign(&a);
    EXPECT_TRUE(b.Enabled);
    EXPECT_EQ(b.Time(), 900);
    EXPECT_EQ(b.Resolution(), 3);
    EXPECT_EQ(b.TileCount(), 4);
    EXPECT_EQ(b.Effect, keDiamondOut);
    EXPECT_EQ(b.Direction, kdRotate270);

    TZoGravitation g;
    g.SetEnabled(false);
    g.SetSize(7);
    g.SetKind(kgkSite);
    TZoGravitation h;
    h.Assign(&g);
    EXPECT_FALSE(h.Enabled());
    EXPECT_EQ(h.Size(), 7);
    EXPECT_EQ(h.Kind(), kgkSite);

    TZoDragging d;
    d.Sizeable = false;
    d.DragMode = kfdmBorder;
    TZoDragging e;
    e.Assign(&d);
    EXPECT_FALSE(e.Sizeable);
    // Moveable was left at its default of true while Sizeable was turned off, which shows that the
    // two flags are copied separately.
    EXPECT_TRUE(e.Moveable);
    EXPECT_EQ(e.DragMode, kfdmBorder);

    TZoBlending bl;
    bl.SetWin2KBlending(true);
    TZoBlending bm;
    int changes = 0;
    // The source bl has no handler, so a count of 1 shows that bm's own was still in place when
    // the copy notified.
    bm.OnChange = [&](TObject*) { ++changes; };
    bm.Assign(&bl);
    EXPECT_TRUE(bm.Win2KBlending());
    EXPECT_EQ(changes, 1) << "copying a blending always notifies";
    EXPECT_FALSE(bl.OnChange) << "the notification is not copied";
}

TEST(Options, GroupsCopyTheirPartsAndNotifyOnce) {
    TZoFormOptions src;
    src.Blending()->SetEnabled(true);
    src.Blending()->SetValue(200);
    src.Shadow()->SetEnabled(true);
    src.Shadow()->SetSize(9);
    src.Animation()->SetTime(700);
    TZoFormOptions dst;
    int changes = 0;
    // Three parts receive values during Assign, but the listener hears one call, and the sender is
    // the group rather than the part that changed.
    dst.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &dst);
        ++changes;
    };
    dst.Assign(&src);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(dst.Blending()->Enabled());
    EXPECT_EQ(dst.Blending()->Value(), 200);
    EXPECT_TRUE(dst.Shadow()->Enabled());
    EXPECT_EQ(dst.Shadow()->Size(), 9);
    EXPECT_EQ(dst.Animation()->Time(), 700);
    EXPECT_NE(dst.Blending(), src.Blending()) << "the parts stay owned";

    TZoShadow s;
    s.SetSize(12);
    // SetShadow has to copy the values into the group's own part: s is a local declared after dst,
    // so it is destroyed first and a kept pointer would dangle.
    dst.SetShadow(&s);
    EXPECT_EQ(dst.Shadow()->Size(), 12);
    EXPECT_EQ(changes, 2);
}

TEST(Options, ForeignSourcesAreRefused) {
    TZoFormOptions form;
    TZoPopupMenuOptions popup;
    EXPECT_THROW(popup.Assign(&form), EConvertError) << "the two groups are distinct classes";
    TZoShadow s;
    TZoBlending b;
    EXPECT_THROW(s.Assign(&b), EConvertError);
    // A null source is refused with the same exception as a foreign class; it is not taken as
    // "nothing to copy".
    EXPECT_THROW(b.Assign(nullptr), EConvertError);
    TZoAnimation a;
    EXPECT_THROW(a.Assign(&s), EConvertError);
}

}  // namespace
