// The non-drawing utilities: geometry and units, centring, errors, libraries, memory blocks,
// command lines and strings, the nested wait cursor and the version text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "graphics/qaVclutils.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/WindowFrame.h"
#include "tests/support/ControlsFixture.h"

namespace {

// PointInRect counts the right and bottom edges as inside, while WidthOf is plain right minus
// left. For x from 10 to 30 the width is 20, yet both 10 and 30 pass and 31 does not.
TEST(Geometry, RectanglesPolygonsAndUnits) {
    TRect r = Rect(10, 20, 30, 50);
    EXPECT_EQ(WidthOf(r), 20);
    EXPECT_EQ(HeightOf(r), 30);
    struct Case { TPoint p; bool in; };
    for (const Case& c : {Case{{10, 20}, true}, Case{{30, 50}, true}, Case{{31, 50}, false},
                          Case{{20, 19}, false}, Case{{30, 35}, true}})
        EXPECT_EQ(PointInRect(c.p, r), c.in) << c.p.X << "," << c.p.Y;
    // A triangle: its inside, a point beyond its slanted edge, a point outside its box.
    TPoint tri[] = {{0, 0}, {20, 0}, {0, 20}};
    // The slanted edge is x + y = 20. The sum 6 lies inside; 15,15 is within the bounding box but
    // sums to 30, so a mere box test would wrongly accept it.
    EXPECT_TRUE(PointInPolyRgn({3, 3}, tri));
    EXPECT_FALSE(PointInPolyRgn({15, 15}, tri));
    EXPECT_FALSE(PointInPolyRgn({-1, 5}, tri));
    // Base units 8 x 16: 4 dialog units across are 8 pixels, 8 down are 16.
    EXPECT_EQ(DialogUnitsToPixelsX(4), 8);
    EXPECT_EQ(DialogUnitsToPixelsY(8), 16);
    EXPECT_EQ(PixelsToDialogUnitsX(8), 4);
    // 17 pixels down are 8.5 dialog units; the expected 8 shows that the half is not rounded up.
    EXPECT_EQ(PixelsToDialogUnitsY(17), 8);
    // The high byte 02 marks a palette-relative colour; the low three bytes stay those of clRed.
    EXPECT_EQ(PaletteColor(clRed), 0x020000FFu);
    EXPECT_EQ(PaletteEntries(nullptr), 0);
    EXPECT_EQ(PaletteEntries(std::make_shared<const std::vector<COLORREF>>(16, 0)), 16);
}

class CenterTest : public ControlsTest {};

TEST_F(CenterTest, ControlsAndFormsAreCentredNeverAtNegativePositions) {
    TForm* f = Form(400, 300);
    auto* panel = Child<TPanel>(f, 0, 0, 100, 40);
    CenterControl(panel);
    EXPECT_EQ(panel->Left(), (f->ClientWidth() - 100) / 2);
    EXPECT_EQ(panel->Top(), (f->ClientHeight() - 40) / 2);
    // The panel is 50 pixels wider than its parent, so plain centring would give Left = -25. The
    // position stops at 0 and the width is kept, not shrunk to fit.
    panel->SetBounds(5, 5, f->ClientWidth() + 50, 10);
    CenterControl(panel);
    EXPECT_EQ(panel->Left(), 0);
    EXPECT_EQ(panel->Width(), f->ClientWidth() + 50);
    CenterControl(f);
    EXPECT_EQ(f->Left(), std::max(0, (Screen->Width() - 400) / 2));
    EXPECT_EQ(f->Top(), std::max(0, (Screen->Height() - 300) / 2));
    TRect work = ScreenWorkArea();
    EXPECT_GT(work.Width(), 0);
    EXPECT_GT(work.Height(), 0);
}

// An empty class or caption matches anything, but with both empty the search finds nothing. When
// both are given, both must match, so the right class with another caption fails.
TEST_F(CenterTest, ProgramFormsFoundByClassAndCaptionAndActivated) {
    TForm* f = Form(300, 200);
    f->SetCaption("Grades");
    EXPECT_EQ(FindPrevInstance("", ""), nullptr);
    EXPECT_EQ(FindPrevInstance("TForm", "Other"), nullptr);
    EXPECT_FALSE(ActivatePrevInstance("TMainForm", ""));
    HWND h = FindPrevInstance("TForm", "Grades");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FindPrevInstance("", "Grades"), h);
    EXPECT_EQ(WindowClassName(h), "TForm");
    EXPECT_EQ(WindowClassName(nullptr), "");
    // The form was found while still hidden, so the search does not depend on visibility.
    // Activating it is what shows it.
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(ActivatePrevInstance("TForm", "Grades"));
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(ShowWinNoAnimate(h, SW_HIDE));
    EXPECT_FALSE(f->Visible());
    // The result tells whether the window was visible before the call, not whether the call
    // worked: true when hiding the shown form, false when maximizing the hidden one.
    EXPECT_FALSE(ShowWinNoAnimate(h, SW_SHOWMAXIMIZED));
    EXPECT_EQ(f->WindowState(), wsMaximized);
    // Maximizing changed the bounds, so the form goes back to a known 300 x 200 before the
    // centring is checked against those numbers.
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 300, 200);
    CenterWindow(h);
    EXPECT_EQ(f->Left(), std::max(0, (Screen->Width() - 300) / 2));
    EXPECT_EQ(f->Width(), 300);
}

TEST_F(CenterTest, TheMdiClientEdgeComesAndGoes) {
    TForm* frame = Form(400, 300);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    const HWND client = frame->ClientHandle();
    // Measured while the sunken edge is still there. The edge takes 2 pixels on each side, so
    // removing it widens the client area by 4 and putting it back restores this value.
    const int inner = FindControl(client)->ClientRect().Width();
    // A null window is accepted and changes nothing.
    ShowMDIClientEdge(nullptr, false);
    ShowMDIClientEdge(client, false);
    EXPECT_EQ(GetWindowLong(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(FindControl(client)->ClientRect().Width(), inner + 4);
    ShowMDIClientEdge(client, true);
    EXPECT_EQ(GetWindowLong(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(FindControl(client)->ClientRect().Width(), inner);
}

TEST_F(CenterTest, MergedFormBecomesABorderlessChild) {
    TForm* host = Form(400, 300);
    auto* panel = Child<TPanel>(host, 0, 0, 300, 200);
    // The host owns both merged forms, so they are freed with it and the test deletes neither.
    auto* child = new TForm(host);
    child->SetBounds(5, 6, 100, 50);
    MergeForm(panel, child, alNone, true);
    EXPECT_EQ(child->Parent(), panel);
    EXPECT_EQ(child->BorderStyle(), bsNone);
    EXPECT_TRUE(child->Visible());
    // With alNone the child keeps its own position, counted from the panel's client area: its 5 is
    // shifted by whatever the panel's bevel takes on the left.
    EXPECT_EQ(child->Left(), 5 + panel->ClientRect().Left);
    auto* filled = new TForm(host);
    MergeForm(panel, filled, alClient, true);
    EXPECT_EQ(filled->Align(), alClient);
    EXPECT_GE(filled->Width(), panel->ClientWidth() - 4);  // inside the panel's bevel
    EXPECT_LE(filled->Width(), panel->ClientWidth());
    // Merging a form that is already in the panel is allowed; with false as the last argument it
    // ends up hidden.
    MergeForm(panel, child, alNone, false);
    EXPECT_FALSE(child->Visible());
    char* copy = StrPAlloc("abc");
    EXPECT_STREQ(copy, "abc");
    // The copy belongs to the caller and has to be released with StrDispose, not with delete or
    // free.
    StrDispose(copy);
}

TEST_F(CenterTest, MessageBoxesTakeCaptionTextAndFlags) {
    // The answer must be queued before the call, since MsgBox returns only once the box is
    // answered.
    dialogs_.QueueAnswer(IDNO);
    EXPECT_EQ(MsgBox("Caption", "Text", MB_YESNO), IDNO);
    ASSERT_EQ(dialogs_.Calls.size(), 1u);
    EXPECT_EQ(dialogs_.Calls[0].Caption, "Caption");
    EXPECT_EQ(dialogs_.Calls[0].Text, "Text");
    EXPECT_EQ(dialogs_.Calls[0].Flags, unsigned(MB_YESNO));
}

TEST_F(CenterTest, NotImplementedShowsItsMessageAndAbortsSilently) {
    // A busy cursor is set first so the check at the end can tell that NotImplemented resets it
    // before raising. EAbort is the silent exception, so the one recorded box is the whole report
    // to the user.
    Screen->SetCursor(crHourGlass);
    EXPECT_THROW(NotImplemented(), EAbort);
    ASSERT_EQ(dialogs_.Calls.size(), 1u);
    EXPECT_EQ(dialogs_.Calls[0].Text, "Function not yet implemented");
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// One queued message of the number for the window goes; a quit request taken so is queued
// again with its exit code.
TEST_F(CenterTest, KillMessageTakesOneMessageAndKeepsAQuit) {
    HWND wnd = Form()->Handle();
    TQueueReader reading;  // the queue is read here, as a menu loop reads it
    TMsg m;
    // Creating the window may have queued messages of its own. They are drained here so that the
    // last check, that nothing at all is left, speaks only of the messages posted below.
    while (PeekMessage(m, wnd, 0, 0, PM_REMOVE)) {
    }
    const UINT probe = WM_USER + 77;
    PostMessage(wnd, probe, 1, 0);
    PostMessage(wnd, probe, 2, 0);
    PostMessage(wnd, WM_USER + 78, 3, 0);
    // Two messages with this number wait, with wParam 1 and 2. Only the older goes, so the next
    // read gives 2 and then none, and the message with the neighbouring number is untouched.
    KillMessage(wnd, probe);
    ASSERT_TRUE(PeekMessage(m, wnd, probe, probe, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(m, wnd, probe, probe, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(m, wnd, WM_USER + 78, WM_USER + 78, PM_REMOVE));
    // A swallowed quit request would leave the program running, so WM_QUIT has to survive
    // KillMessage with its exit code 7.
    PostMessage(wnd, WM_QUIT, 7, 0);
    KillMessage(wnd, WM_QUIT);
    ASSERT_TRUE(PeekMessage(m, wnd, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
    KillMessage(wnd, probe);  // nothing queued: nothing happens
    EXPECT_FALSE(PeekMessage(m, wnd, 0, 0, PM_NOREMOVE));
}

TEST_F(CenterTest, WaitCursorNests) {
    // A cursor other than the default is used, so the last StopWait is seen to restore the saved
    // cursor and not just crDefault.
    Screen->SetCursor(crCross);
    StopWait();  // without a StartWait: nothing
    EXPECT_EQ(Screen->Cursor(), crCross);
    StartWait();
    StartWait();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    StopWait();
    // Two starts need two stops. The first stop only brings the depth from 2 to 1, so the
    // hourglass stays.
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    StopWait();
    EXPECT_EQ(Screen->Cursor(), crCross);
    // Screen is shared by all tests, so the cursor is put back for those that follow.
    Screen->SetCursor(crDefault);
}

TEST(Errors, SystemErrorsCarryTheirCodeAndText) {
    // Code 0 means no error, so nothing is raised.
    EXPECT_NO_THROW(RaiseWin32Error(0));
    try {
        RaiseWin32Error(ENOENT);
        // Reached only if the call above did not throw; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), Format("System Error.  Code: %d.\r\n%s", ENOENT, SysErrorMessage(ENOENT)));
    }
    // Gives the failed check a definite system error to report.
    errno = EACCES;
    EXPECT_THROW(CheckWin32(false), EOSError);
    EXPECT_NO_THROW(CheckWin32(true));
    EXPECT_EQ(ResStr("Text"), "Text");
}

TEST(Libraries, LoadedByTheLoaderWithItsTextOnFailure) {
    void* libc = LoadDLL("libc.so.6");
    EXPECT_NE(libc, nullptr);
    try {
        LoadDLL("no-such-library.so");
        ADD_FAILURE();
    } catch (const EOSError& e) {
        EXPECT_NE(e.Message().find("no-such-library.so"), AnsiString::npos) << e.Message();
    }
    // The C library loads but offers no registration function, which gives false. A library that
    // cannot be loaded at all raises instead, so callers must handle both outcomes.
    EXPECT_FALSE(RegisterServer("libc.so.6"));
    EXPECT_THROW(RegisterServer("no-such-library.so"), EOSError);
}

TEST(MemoryBlocks, SizedZeroFilledAndMoved) {
    EXPECT_EQ(AllocMemo(0), nullptr);
    EXPECT_EQ(AllocMemo(-5), nullptr);
    void* b = AllocMemo(10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetMemoSize(b), 10);
    Byte zeros[40] = {};
    EXPECT_TRUE(CompareMem(b, zeros, 10));
    std::memset(b, 7, 10);
    // Growing may move the block, so the old pointer must be replaced by the result. The first 10
    // bytes keep their 7s and the 30 new ones are zero.
    b = ReallocMemo(b, 40);
    EXPECT_EQ(GetMemoSize(b), 40);
    EXPECT_EQ(static_cast<Byte*>(b)[9], 7);
    EXPECT_TRUE(CompareMem(static_cast<Byte*>(b) + 10, zeros, 30));
    // FreeMemo also sets the caller's variable to null, which makes the second FreeMemo below a
    // harmless call.
    FreeMemo(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(GetMemoSize(nullptr), 0);
    FreeMemo(b);

    Byte a1[7] = {1, 2, 3, 4, 5, 6, 7}, a2[7] = {1, 2, 3, 4, 5, 6, 8};
    EXPECT_TRUE(CompareMem(a1, a2, 6));
    EXPECT_FALSE(CompareMem(a1, a2, 7));
    EXPECT_TRUE(CompareMem(a1, a2, 0));
    std::int32_t items[6] = {0, 1, 2, 3, 4, 5};
    // Arguments are target index, source index and count: items 0 to 3 go to 1 to 4. A plain
    // forward copy would overwrite each source before reading it and give 0 0 0 0 0 5.
    HugeMove(items, 1, 0, 4);  // overlapping
    EXPECT_EQ(std::vector<int>(items, items + 6), (std::vector<int>{0, 0, 1, 2, 3, 5}));
    Byte* p = a1;
    // From index 0 to 5 (value 6), back to 3, then one further without moving p: index 4, value 5.
    HugeInc(p, 5);
    EXPECT_EQ(*p, 6);
    HugeDec(p, 2);
    EXPECT_EQ(*HugeOffset(p, 1), 5);
}

TEST(Strings, CommandLinesAndNames) {
    struct Case { const char* line; const char* exe; const char* params; };
    // The program name loses its quotes, while a parameter keeps them when it contains a blank.
    // Runs of blanks shrink to one, an empty quoted parameter disappears, and an unclosed quote
    // gets its closing one.
    for (const Case& c : {Case{"prog.exe \"a b\" c", "prog.exe", "\"a b\" c"},
                          Case{"  \"C:\\My Files\\p.exe\" /x  /y", "C:\\My Files\\p.exe", "/x /y"},
                          Case{"p \"\" q", "p", "q"},
                          Case{"p \"open ended", "p", "\"open ended\""},
                          Case{"", "", ""}}) {
        // Both start non-empty so that the empty command line is seen to clear them.
        AnsiString exe = "x", params = "y";
        SplitCommandLine(c.line, exe, params);
        EXPECT_EQ(exe, c.exe) << c.line;
        EXPECT_EQ(params, c.params) << c.line;
    }
    EXPECT_EQ(DropT("TForm"), "Form");
    EXPECT_EQ(DropT("tButton"), "Button");
    EXPECT_EQ(DropT("T"), "T");
    EXPECT_EQ(DropT("Form"), "Form");
    // One value is that value, not an array of one; none is null.
    EXPECT_EQ(MakeVariant({Variant("only")}).AsString(), "only");
    EXPECT_FALSE(MakeVariant({Variant(7)}).IsArray());
    EXPECT_TRUE(MakeVariant({}).IsNull());
    const Variant two = MakeVariant({Variant(1), Variant("b")});
    ASSERT_TRUE(two.IsArray());
    ASSERT_EQ(two.Items().size(), 2u);
    EXPECT_EQ(two.Items()[0].AsInteger(), 1);
    EXPECT_EQ(two.Items()[1].AsString(), "b");
    EXPECT_EQ(AnsiUpperFirstChar("hELLO wORLD"), "Hello world");
    EXPECT_EQ(AnsiUpperFirstChar(""), "");
    // The literal is split because a hex escape takes every hex digit after it, and A, B and C
    // would be read as part of it.
    EXPECT_EQ(AnsiUpperFirstChar("\xB0\xA1" "ABC"), "\xB0\xA1" "abc");  // a Korean first character stays
}

TEST(Strings, StringToPCharIsTheTextsOwnCharacters) {
    AnsiString s = "abc";
    char* p = StringToPChar(s);
    EXPECT_STREQ(p, "abc");
    // The pointer leads into the string itself, so writing through it changes s. It must not be
    // used after s is resized or destroyed.
    p[1] = 'X';
    EXPECT_EQ(s, "aXc");
    AnsiString empty;
    EXPECT_STREQ(StringToPChar(empty), "");
}

TEST(Strings, EnvironmentValuesAreReturnedWhole) {
    // Longer than a typical fixed buffer, so a value cut to the buffer's size would show.
    std::string longValue(5000, 'v');
    setenv("ZV_GFX_TEST_LONG", longValue.c_str(), 1);
    EXPECT_EQ(GetEnvVar("ZV_GFX_TEST_LONG"), longValue);
    unsetenv("ZV_GFX_TEST_LONG");
    EXPECT_EQ(GetEnvVar("ZV_GFX_TEST_LONG"), "");
}

TEST(Version, WindowsVersionTextFromTheSystem) {
    AnsiString v = GetWindowsVersion();
    EXPECT_EQ(v.rfind("Windows ", 0), 0u) << v;
    int major = -1, minor = -1, build = -1;
    char name[64] = {};
    // %63s leaves room for the terminator in the 64 bytes. Four conversions mean a one-word name
    // followed by three numbers.
    EXPECT_EQ(std::sscanf(v.c_str(), "Windows %63s %d.%d.%d", name, &major, &minor, &build), 4) << v;
    EXPECT_EQ(v, Trim(v));
}

}  // namespace
