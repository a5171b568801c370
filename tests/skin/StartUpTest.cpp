// The library's start-up takes its fonts and metrics from the system's frame table, falls
// back to the defaults when the table cannot be read, and registers its streamable classes.
#include <gtest/gtest.h>

#include "platform/classes/Filer.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoForms.h"
#include "skin/ZoHints.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

namespace {

// Start-up leaves its fonts, metrics and click handler in globals, and reads a frame table that is
// global too. Each test sets the table before it starts the library, and the fixture puts both
// back afterwards, so one test's fonts cannot leak into the next.
class StartUp : public ControlsTest {
protected:
    // Runs even when an ASSERT has left the test early. After a test that shut the library down
    // itself this is a second shutdown in a row, so ZoControlsShutDown has to bear being repeated.
    void TearDown() override {
        ZoControlsShutDown();
        SetNonClientMetrics(nullptr);
        ControlsTest::TearDown();
    }
    // Gives each font its own face and height, so a font taken from the wrong entry shows up in
    // the checks.
    static NONCLIENTMETRICS Table(int menuW, int menuH) {
        NONCLIENTMETRICS m;
        m.iMenuWidth = menuW;
        m.iMenuHeight = menuH;
        m.lfCaptionFont = {"Tahoma", 13, true};
        m.lfSmCaptionFont = {"Arial", 12, true};
        m.lfMenuFont = {"Verdana", 14, false};
        m.lfStatusFont = {"Courier New", 15, false};
        return m;
    }
};

TEST_F(StartUp, FontsAndMenuMetricsFollowTheFrameTable) {
    // Each side has a floor of 20 of its own: 19x31 becomes 20x31, while 24x22 passes unchanged.
    // Zero and negative sizes end at 20 as well.
    struct Case {
        int menuW, menuH, expectW, expectH;
    } cases[] = {{18, 18, 20, 20}, {24, 22, 24, 22}, {19, 31, 20, 31}, {0, -5, 20, 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.menuW << "x" << k.menuH);
        const NONCLIENTMETRICS m = Table(k.menuW, k.menuH);
        SetNonClientMetrics(&m);
        ZoControlsStartUp();
        EXPECT_EQ(MenuWidthMetric, k.expectW);
        EXPECT_EQ(MenuHeightMetric, k.expectH);
        // An ASSERT, because the lines below dereference these pointers.
        ASSERT_TRUE(MenuFont && HintFont && CaptionFont && SmCaptionFont);
        EXPECT_EQ(MenuFont->Name(), "Verdana");
        // The table's 14 comes out as -14: Windows takes a negative font height as the height of
        // the characters, not of the cell.
        EXPECT_EQ(MenuFont->Height(), -14);
        // Hints have no entry of their own here and use the status font.
        EXPECT_EQ(HintFont->Name(), "Courier New");
        EXPECT_EQ(HintFont->Height(), -15);
        EXPECT_EQ(HintFont->Style() & fsBold, 0u);
        EXPECT_EQ(CaptionFont->Name(), "Tahoma");
        EXPECT_NE(CaptionFont->Style() & fsBold, 0u);
        EXPECT_EQ(SmCaptionFont->Height(), -12);
        // Without this the next round would start with the fonts of the last one still in place.
        ZoControlsShutDown();
        EXPECT_EQ(MenuFont, nullptr);
        EXPECT_EQ(HintFont, nullptr);
    }
}

TEST_F(StartUp, UnreadableFrameTableLeavesDefaults) {
    // 30 lies above the floor of 20, so a 20 below proves that the table was not used.
    const NONCLIENTMETRICS m = Table(30, 30);
    // The false makes reading the table fail although one is set.
    SetNonClientMetrics(&m, false);
    ZoControlsStartUp();
    // A font nobody has touched supplies the expected defaults, so no face or height is written
    // down here.
    const TFont plain;
    ASSERT_TRUE(MenuFont && HintFont && CaptionFont);
    EXPECT_EQ(MenuWidthMetric, 20);
    EXPECT_EQ(MenuHeightMetric, 20);
    for (TFont* f : {MenuFont, HintFont, CaptionFont, SmCaptionFont}) {
        EXPECT_EQ(f->Name(), plain.Name());
        EXPECT_EQ(f->Height(), plain.Height());
    }
}

TEST_F(StartUp, MenuItemClassIsStreamable) {
    ZoControlsStartUp();
    TPersistentFactory make = GetClass("TZoCustomItem");
    // Calling an empty factory would crash, so the lookup is checked first.
    ASSERT_TRUE(make);
    std::unique_ptr<TPersistent> made(make());
    EXPECT_NE(dynamic_cast<TZoCustomItem*>(made.get()), nullptr);
    ASSERT_NE(ClickHandler, nullptr);
}

// A stored form names its parts by class: each class the library registers is made from a
// component stream that names it.
TEST_F(StartUp, RegisteredClassesAreMadeFromStreamsNamingThem) {
    const char* const classes[] = {"TZoCustomItem", "TZoSpeedContainer", "TZoSpeedDivider", "TZoCustomTabSheet",
                                   "TZoBlending", "TZoShadow", "TZoGravitation", "TZoDragging", "TZoFormOptions",
                                   "TZoPopupMenuOptions", "TZoAnimation"};
    ZoControlsStartUp();
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        TStringStream text(AnsiString("object Part: ") + cls + "\r\nend\r\n");
        TMemoryStream stored;
        ObjectTextToBinary(&text, &stored);
        // Writing has left the position at the end of the stream; the reader has to start from the
        // front.
        stored.SetPosition(0);
        TReader reader(&stored);
        // The signature comes before the class name in a binary component stream, so it must be
        // consumed before ReadStr.
        reader.ReadSignature();
        const AnsiString named = reader.ReadStr();
        std::unique_ptr<TPersistent> made(FindClass(named)());
        EXPECT_EQ(made->ClassName(), cls);
    }
    EXPECT_NE(std::string(Sig).find("3.3.0"), std::string::npos);
}

}  // namespace
