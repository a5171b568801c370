// The raw clipboard calls that add one format to what the clipboard holds, the HTML
// fragment header, and the X11 names other programs see (text/html, text/rtf), checked with
// xclip against a real X server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Cp949.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the clipboard from raw calls up to exchange with another program. The first test opens,
// sets and closes a clipboard in memory, where data becomes readable only on closing. The second
// wraps HTML in its offset header and unwraps it again without touching a clipboard. The X11 part
// runs in two processes: the last test starts an X server and runs the disabled one in a child,
// which offers text, RTF and HTML together and then reads back what xclip puts there. Throughout,
// the child must keep handling events, or xclip gets no answer.
std::vector<Byte> Bytes(const std::string& s) { return std::vector<Byte>(s.begin(), s.end()); }

TEST(MemoryClipboard, RawCallsAddOneFormatAndKeepTheOthers) {
    TMemoryClipboardScope memory;
    const TClipboardFormat rtf = RegisterClipboardFormat("Rich Text Format");
    const TClipboardFormat cells = RegisterClipboardFormat("ZIzeDavudaVeda Cells");
    Clipboard()->SetAsText("가\t나");
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The refused second open does not count: the one CloseClipboard below is enough to finish.
    EXPECT_FALSE(OpenClipboard(nullptr)) << "one opener at a time";
    EXPECT_TRUE(SetClipboardData(rtf, Bytes("{\\rtf1 a}")));
    EXPECT_FALSE(IsClipboardFormatAvailable(rtf)) << "not before CloseClipboard";
    EXPECT_TRUE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(SetClipboardData(cells, {1, 2}));
    EXPECT_TRUE(CloseClipboard());
    // Neither of the two open and close rounds called EmptyClipboard, so the text set before them
    // is still there.
    EXPECT_EQ(Clipboard()->AsText(), "가\t나");
    EXPECT_EQ(GetClipboardData(rtf), Bytes("{\\rtf1 a}"));
    EXPECT_EQ(GetClipboardData(cells), (std::vector<Byte>{1, 2}));

    // A format set again replaces only itself; EmptyClipboard drops everything first.
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardData(cells, {3});
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(cells), (std::vector<Byte>{3}));
    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    // The explicit length 4 keeps the zero in the block; built from the literal alone, the string
    // would stop before it.
    SetClipboardData(CF_TEXT, Bytes(std::string("new\0", 4)));
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(rtf));
    EXPECT_FALSE(IsClipboardFormatAvailable(cells));
    EXPECT_EQ(Clipboard()->AsText(), "new") << "text ends at its terminating zero";

    // Without an open clipboard nothing is set.
    EXPECT_FALSE(SetClipboardData(cells, {9}));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(cells));
}

TEST(ClipboardHtml, FragmentHeaderPointsAtTheHtmlAndItsFragment) {
    struct Case {
        std::string html, fragment;
    };
    // The fragment is found in turn by its comment markers, by a body tag in any case and with
    // attributes, and, with neither, as the whole HTML. Empty HTML gives an empty fragment.
    const Case cases[] = {
        {"<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>", "<b>x</b>"},
        {"<html><BODY class=a><table><tr><td>1</td></tr></table></BODY></html>", "<table><tr><td>1</td></tr></table>"},
        {"<i>bare</i>", "<i>bare</i>"},
        {"", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.html);
        const std::vector<Byte> f = HtmlClipboardFragment(k.html);
        const std::string s(f.begin(), f.end());
        // Reads the 8 digits after a header key as a decimal number. Offsets count from the first
        // byte of the block, header included, so they index s directly.
        auto number = [&](const char* key) { return std::stoul(s.substr(s.find(key) + std::strlen(key), 8)); };
        EXPECT_EQ(s.substr(number("StartHTML:"), number("EndHTML:") - number("StartHTML:")), k.html);
        // The markers stay outside: in the first case the fragment starts 32 bytes after StartHTML
        // and ends 8 bytes later.
        EXPECT_EQ(s.substr(number("StartFragment:"), number("EndFragment:") - number("StartFragment:")), k.fragment);
        // Unwrapping gives back all the HTML, not just the fragment.
        EXPECT_EQ(HtmlOfClipboardFragment(f), k.html);
    }
    // Bytes without a usable header are taken whole; a terminating zero ends them.
    EXPECT_EQ(HtmlOfClipboardFragment(Bytes("<p>no header</p>")), "<p>no header</p>");
    // The start 99 lies after the end 1 and beyond this 54-byte block, so the header is ignored
    // and its text comes back too.
    EXPECT_EQ(HtmlOfClipboardFragment(Bytes("Version:1.0\r\nStartHTML:00000099\r\nEndHTML:00000001\r\n<p>")),
              "Version:1.0\r\nStartHTML:00000099\r\nEndHTML:00000001\r\n<p>");
    EXPECT_EQ(HtmlOfClipboardFragment(Bytes(std::string("<p>a</p>\0junk", 13))), "<p>a</p>");
}

// ---- X11 ------------------------------------------------------------------------------------
// The X server's clipboard is served by the owner's event loop: xclip runs in the background
// while this process keeps handling events.
std::string XclipOut(const std::string& target, const std::string& dir) {
    // Calls share one directory, so the marker of an earlier call must go before the next starts,
    // or the wait would end at once on old output.
    const std::string out = dir + "/xclip.out", done = dir + "/xclip.done";
    ::unlink(done.c_str());
    // The trailing & lets the command return while xclip still waits for its data. The marker is
    // touched after xclip ends, whether it succeeded, failed or timed out, so by then the output
    // is complete; error text lands in it as well.
    zvtest::RunCommand("(timeout 10 xclip -o -selection clipboard -t '" + target + "' > '" + out + "' 2>&1; touch '" +
                       done + "') >/dev/null 2>&1 &");
    zvtest::WaitFor([&] {
        qtdrv::ProcessEvents();
        return ::access(done.c_str(), F_OK) == 0;
    });
    return zvtest::ReadFileBytes(out);
}

// Runs in a child of ClipboardX11.OtherProgramsSeeEveryFormat, on the xcb platform.
TEST(ClipboardX11Child, DISABLED_Run) {
    zvtest::TTempDir dir;
    // The literals here are CP949, while HTML on the clipboard is UTF-8.
    const std::string html = cp949::ToUtf8("<table><tr><td>가</td></tr></table>");
    // Holds 가 twice, as the code point 44032 (U+AC00) and as its CP949 bytes B0 A1, in plain ASCII
    // that needs no conversion.
    const std::string rtfText = "{\\rtf1\\ansi \\u44032\\'b0\\'a1}";
    Clipboard()->SetAsText("가나\t다");
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardData(RegisterClipboardFormat("Rich Text Format"), Bytes(rtfText));
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardData(RegisterClipboardFormat("HTML Format"), HtmlClipboardFragment(html));
    CloseClipboard();

    // TARGETS is the X11 request for the list of types the owner offers.
    const std::string targets = XclipOut("TARGETS", dir.Path());
    for (const char* t : {"text/html", "text/rtf", "UTF8_STRING"})
        EXPECT_NE(targets.find(t), std::string::npos) << t << " in\n" << targets;
    // Other programs get the bare HTML: the offset header is part of "HTML Format" only.
    EXPECT_EQ(XclipOut("text/html", dir.Path()), html);
    EXPECT_EQ(XclipOut("text/rtf", dir.Path()), rtfText);
    EXPECT_EQ(XclipOut("UTF8_STRING", dir.Path()), cp949::ToUtf8("가나\t다"));

    // Another program's HTML and text come back under the formats' own names.
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("in.html"), std::string("<b>hi</b>")));
    zvtest::RunCommand("xclip -i -selection clipboard -t text/html '" + dir.File("in.html") + "' >/dev/null 2>&1");
    // xclip takes the clipboard over in the background: until it has, this process holds it.
    const TClipboardFormat htmlFormat = RegisterClipboardFormat("HTML Format");
    // The HTML from xclip carries no header, yet it is read through the same format and unwrapping
    // as this program's own.
    bool arrived = zvtest::WaitFor([&] {
        qtdrv::ProcessEvents();
        return HtmlOfClipboardFragment(GetClipboardData(htmlFormat)) == "<b>hi</b>";
    });
    EXPECT_TRUE(arrived) << HtmlOfClipboardFragment(GetClipboardData(htmlFormat));
    EXPECT_TRUE(IsClipboardFormatAvailable(htmlFormat));
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("in.txt"), cp949::ToUtf8("1\t둘")));
    zvtest::RunCommand("xclip -i -selection clipboard '" + dir.File("in.txt") + "' >/dev/null 2>&1");
    arrived = zvtest::WaitFor([] {
        qtdrv::ProcessEvents();
        return Clipboard()->AsText() == "1\t둘";
    });
    EXPECT_TRUE(arrived) << Clipboard()->AsText();
}

TEST(ClipboardX11, OtherProgramsSeeEveryFormat) {
    // Only this path is looked at, so an xclip installed elsewhere also skips the test.
    if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed";
    zvtest::TXvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    zvtest::TTempDir dir;
    const zvtest::TRun child = x.RunSelf("ClipboardX11Child.*", dir.Path());
    EXPECT_EQ(child.Status, 0) << child.Output;
    // A run in which the filter selects nothing also exits with 0, so the output must show that
    // one test really ran and passed.
    EXPECT_NE(child.Output.find("[  PASSED  ] 1 test"), std::string::npos) << child.Output;
}

}  // namespace
