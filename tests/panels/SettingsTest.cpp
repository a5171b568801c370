// The panel's settings objects: what each setter signals, and what copying copies.
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

// The settings objects are checked without painting: which events a setter raises, how often, and
// what Assign carries over. A table drives the caption cases, where each row runs one setter on a
// fresh caption and compares four counters. Further tests cover held updates, the font's own
// signal and the differing answers to a foreign source. The last ones repeat the copy checks on
// whole panels and compare text with its tags removed.
struct Counters {
    int change = 0, shade = 0, state = 0, position = 0;
    // The handlers hold a pointer to this object, so it has to stay where it is while the caption
    // can signal. They replace whatever was there, which suits a caption standing alone but would
    // cut one off from its panel.
    void Wire(TPanelCaption& c) {
        c.OnChange = [this](TObject*) { ++change; };
        c.OnShadeChange = [this](TObject*) { ++shade; };
        c.OnStateChange = [this](TObject*) { ++state; };
        c.OnPositionChange = [this](TObject*) { ++position; };
    }
};

// The numbers at the end of a row are the expected calls of OnChange, OnShadeChange, OnStateChange
// and OnPositionChange, in that order.
struct CaptionCase {
    const char* what;
    std::function<void(TPanelCaption&)> set;
    int change, shade, state, position;
};

class CaptionSignals : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionSignals, EachSetterSignalsWhatItShould) {
    const CaptionCase& k = GetParam();
    TPanelCaption c;
    Counters n;
    n.Wire(c);
    k.set(c);
    // Counts are compared exactly, so a setter that signals twice fails just like one that stays
    // silent.
    EXPECT_EQ(n.change, k.change) << k.what;
    EXPECT_EQ(n.shade, k.shade) << k.what;
    EXPECT_EQ(n.state, k.state) << k.what;
    EXPECT_EQ(n.position, k.position) << k.what;
}

// The unchanged rows lean on a new caption's own values, height 20 and clHighlight; if those
// change, these rows turn into real changes. Colour and shade type raise the shade event as well,
// since the shading bitmap depends on both, while a position raises only its own event.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionSignals,
    ::testing::Values(
        CaptionCase{"height unchanged", [](TPanelCaption& c) { c.SetHeight(20); }, 0, 0, 0, 0},
        CaptionCase{"height", [](TPanelCaption& c) { c.SetHeight(24); }, 1, 0, 0, 0},
        CaptionCase{"text unchanged still signals", [](TPanelCaption& c) { c.SetText(""); }, 1, 0, 0, 0},
        CaptionCase{"colour", [](TPanelCaption& c) { c.SetColor(clRed); }, 1, 1, 0, 0},
        CaptionCase{"colour unchanged", [](TPanelCaption& c) { c.SetColor(clHighlight); }, 0, 0, 0, 0},
        CaptionCase{"shade type", [](TPanelCaption& c) { c.SetShadeType(stNoise); }, 1, 1, 0, 0},
        CaptionCase{"position only", [](TPanelCaption& c) { c.SetPosition(cpLeft); }, 0, 0, 0, 1},
        CaptionCase{"visible", [](TPanelCaption& c) { c.SetVisible(true); }, 1, 0, 1, 0},
        CaptionCase{"hover colour is a plain store",
                    [](TPanelCaption& c) { c.SetCloseButtonHoverColor(clRed); }, 0, 0, 0, 0},
        CaptionCase{"min/max caption is a plain store",
                    [](TPanelCaption& c) { c.SetMinMaxCaption(true); }, 0, 0, 0, 0},
        CaptionCase{"font", [](TPanelCaption& c) { c.Font()->SetSize(14); }, 1, 0, 0, 0}));

TEST(PanelSettings, ShadeLightKeepsAFloorAndCopiesCheckTheirSource) {
    TPanelCaption c;
    // Values below 200 are lifted to 200, but there is no matching ceiling, so 300 is stored as
    // given.
    c.SetShadeLight(150);
    EXPECT_EQ(c.ShadeLight(), 200);
    c.SetShadeLight(300);
    EXPECT_EQ(c.ShadeLight(), 300);
    EXPECT_EQ(c.Color(), clHighlight) << "a new caption's colour, not the declared default";

    TPanelStatusBar sb;
    EXPECT_THROW(c.Assign(&sb), EInvalidCast);
    TPanelPosition pos;
    EXPECT_THROW(pos.Assign(&sb), EInvalidCast);
    sb.SetText("kept");
    // The status bar differs from the caption and the position here: a source of another class
    // raises nothing and changes nothing.
    sb.Assign(&c);  // ignored
    EXPECT_EQ(sb.Text(), "kept");

    // Copying a caption copies through the setters but leaves Text and MinMaxCaption.
    TPanelCaption d;
    d.SetText("mine");
    c.SetText("theirs");
    c.SetMinMaxCaption(true);
    c.SetCloseButton(true);
    int changes = 0;
    d.OnChange = [&](TObject*) { ++changes; };
    d.Assign(&c);
    EXPECT_TRUE(d.CloseButton());
    EXPECT_EQ(d.Text(), "mine");
    EXPECT_FALSE(d.MinMaxCaption());
    EXPECT_GT(changes, 0);
}

TEST(PanelSettings, StatusBarFontSignalsThroughTheFontOnly) {
    TPanelStatusBar sb;
    int changes = 0;
    sb.OnChange = [&](TObject*) { ++changes; };
    TFont other;
    other.SetName("Verdana");
    // The setter copies into the font the bar already has, and that font's change event does the
    // reporting. A signal from the setter as well would make it 2.
    sb.SetFont(&other);
    EXPECT_EQ(changes, 1) << "the font's own report, not a second one";
    EXPECT_EQ(sb.Font()->Name(), "Verdana");
    sb.SetHeight(18);
    EXPECT_EQ(changes, 1) << "unchanged height";
    sb.SetHeight(20);
    EXPECT_EQ(changes, 2);
}

TEST(PanelSettings, UpdatesSignalOnceAtTheEnd) {
    TVekPanelSettings s;
    EXPECT_EQ(s.Get().Height, 120);
    EXPECT_EQ(s.Get().BorderStyle, bsSingle);
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    // Both kinds of change, through the held caption and through Edit, wait for the matching
    // EndUpdate and come out as one signal.
    s.BeginUpdate();
    s.Caption()->SetHeight(30);
    s.Edit([](TVekPanelSettings::Values& v) { v.Indent = 4; });
    EXPECT_EQ(changes, 0);
    s.EndUpdate();
    EXPECT_EQ(changes, 1);
    // The update count must not drop below zero here, or the height change that follows would stay
    // silent.
    s.EndUpdate();
    EXPECT_EQ(changes, 1) << "an unmatched EndUpdate does nothing";
    s.Caption()->SetHeight(31);
    EXPECT_EQ(changes, 2) << "the held caption's change is the settings' change";
}

class PanelObject : public PanelTest {};

TEST_F(PanelObject, VersionIsFixedAndAssignChecksItsSource) {
    TVekPanel* p = NewPanel(0, 0, 100, 50);
    p->SetVersion("9.9");
    EXPECT_EQ(p->Version(), "1.6.0.1");
    // One byte for each part of the version: 01, 06, 00, 01 is 1.6.0.1.
    EXPECT_EQ(TCustomVekPanel::GetVersionNr(), 0x01060001u);
    TPanelCaption c;
    EXPECT_THROW(p->Assign(&c), EInvalidCast);

    TVekPanel* q = NewPanel(0, 60, 80, 40);
    p->SetText("<b>hi</b>");
    p->SetIndent(7);
    p->Caption()->SetVisible(true);
    p->Position()->SetKey("k");
    // Height goes from 40 to 50 along with the text, the caption and the position key, while q
    // keeps its own indent and width.
    q->Assign(p);
    EXPECT_EQ(q->Text(), "<b>hi</b>");
    EXPECT_TRUE(q->Caption()->Visible());
    EXPECT_EQ(q->Position()->Key(), "k");
    EXPECT_EQ(q->Indent(), 0) << "Indent is not copied";
    EXPECT_EQ(q->Height(), 50);
    EXPECT_EQ(q->Width(), 80) << "Width is not copied";
}

TEST_F(PanelObject, RawTextLeavesHiddenTextAndTagsOut) {
    // A closed z pair goes with its content, in either case; an unclosed one loses only the tag.
    // Both br and hr become a line break, entities stay as written, and a < that opens no tag is
    // kept as text.
    struct Case {
        const char* text;
        const char* plain;
    } cases[] = {
        {"a<z>hidden</z>b", "ab"},
        {"a<Z>hidden</Z>b", "ab"},
        {"a<z>kept", "akept"},
        {"one<BR>two<hr>three", "one\r\ntwo\r\nthree"},
        {"<b>x</b> &amp; <i>y", "x &amp; y"},
        {"less < more", "less < more"},
    };
    for (const Case& k : cases) EXPECT_EQ(PanelPlainText(k.text), k.plain) << k.text;
    TVekPanel* p = NewPanel(0, 0, 10, 10);
    p->SetText("<u>u</u><z>no</z>");
    EXPECT_EQ(p->GetRawText(), "u");
}

}  // namespace
