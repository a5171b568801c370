// zv: own unit
// Animated cursors, icon lists, icons on the clipboard and at their own size, and the
// graphics units' start-up; files made by ImageMagick and PIL (data/make_icon_fixtures.sh) and
// 24-bit ones made and checked by them (data/make_masked_icons.sh).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "graphics/AniFile.h"
#include "graphics/Clipicon.h"
#include "graphics/GraphicsUnits.h"
#include "platform/rtl/ScopeExit.h"
#include "graphics/IcoList.h"
#include "graphics/QaGIF.h"
#include "graphics/Qaconst.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "platform/graphics/QtBridge.h"
#include "tests/pgraphics/PilPixels.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the cursor, icon list and icon code from bytes to pixels. A test takes its bytes from a
// fixture through FileBytes or builds them with Riff, Anih and Fram, and LoadBytes hands them to
// the target through a memory stream. What was loaded is then checked by its properties, by
// writing and reading it back, or by drawing it and comparing pixels. The clipboard and start-up
// tests change state shared by the whole program (the clipboard service, CF_GIF, CF_ICON, Screen)
// and put it back, because later tests use the same values.
const std::string Dir = ZV_SOURCE_DIR "/tests/graphics/data/icons/";

// A file that can't be opened gives an empty string and no error, so a missing fixture shows up
// only in the checks of the test that asked for it.
std::string FileBytes(const std::string& name) {
    std::ifstream in(Dir + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream class to call is found from the object's real type. A target of none of the three
// types is left as it was, without a failure.
void LoadBytes(TPersistent* target, const std::string& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Writing leaves the position at the end; without this the load would start there and find
    // nothing to read.
    s.SetPosition(0);
    if (auto* a = dynamic_cast<TAnimatedCursorImage*>(target)) a->LoadFromStream(&s);
    else if (auto* g = dynamic_cast<TGraphic*>(target)) g->LoadFromStream(&s);
    else if (auto* l = dynamic_cast<TIconList*>(target)) l->LoadFromStream(&s);
}

std::unique_ptr<TIcon> IconFile(const std::string& name) {
    auto icon = std::make_unique<TIcon>();
    LoadBytes(icon.get(), FileBytes(name));
    return icon;
}

// RIFF pieces for files built here.
std::string Le32(Cardinal v) {
    // The four bytes must exist before Store32 overwrites them. The lowest byte comes first: 36
    // becomes 24 00 00 00 in hex.
    std::string s(4, '\0');
    le::Store32(s.data(), v);
    return s;
}
// The size field counts the data alone. Data of odd length gets a zero byte after it that the size
// leaves out, so that the next chunk starts at an even offset: "abc" gives size 3 but takes 8 + 3
// + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& data) {
    return id + Le32(Cardinal(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// The size counts the four letters "ACON" and the chunks, but not the first eight bytes. Chunks
// passed in must already be padded, as Chunk leaves them.
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(Cardinal(4 + chunks.size())) + "ACON" + chunks; }
// The header is nine 32-bit fields, 36 bytes, and its first field repeats that size. The rate is
// in jiffies, sixtieths of a second, so 6 means 100 ms. Bit 0 of the flags says that the frames
// are whole icon or cursor files; the loader refuses a file without it, hence the default of 1.
std::string Anih(int frames, int steps, int rate, int flags = 1) {
    std::string s;
    for (int v : {36, frames, steps, 0, 0, 0, 0, rate, flags}) s += Le32(Cardinal(v));
    return Chunk("anih", s);
}
// The list type "fram" belongs to the data of the LIST chunk, so its four bytes count in that
// chunk's size. Each string must be a complete icon or cursor file.
std::string Fram(const std::vector<std::string>& icons) {
    std::string s = "fram";
    for (const auto& i : icons) s += Chunk("icon", i);
    return Chunk("LIST", s);
}

}  // namespace

TEST(AnimatedCursor, RatesTitleAndColours) {
    TAnimatedCursorImage ani;
    LoadBytes(&ani, FileBytes("rates.ani"));
    ASSERT_EQ(ani.GetIconCount(), 4);
    const int rates[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ani.GetFrame(i)->Rate, rates[i]);
    // The default rate comes back in milliseconds, while a frame's Rate stays in jiffies. A jiffy
    // is 100/6 ms, so 5 jiffies are 500/6, cut to 83.
    EXPECT_EQ(ani.GetDefaultRate(), 5u * 100 / 6);
    EXPECT_EQ(ani.GetTitle(), "Walking hand");
    EXPECT_EQ(ani.GetCreator(), "zevuvirovuv");
    EXPECT_EQ(ani.SourceColorCount(), 256);
    EXPECT_EQ(ani.Header().FrameCount, 4);
    EXPECT_EQ(ani.GetIcon(0)->Width(), 16);
    // none
    EXPECT_EQ(ani.GetIcon(1)->Width(), 24);
}

// The file's sequence maps four steps onto two icons, so the pointers are compared here, not the
// pictures: equal pointers prove that the steps share one object.
TEST(AnimatedCursor, SequenceHotSpotsAndOddChunks) {
    TAnimatedCursorImage ani;
    LoadBytes(&ani, FileBytes("seq.ani"));
    ASSERT_EQ(ani.GetIconCount(), 4);
    // Steps 0 and 2 show icon 0 (the cursor), 1 and 3 icon 1; one icon each, shared.
    EXPECT_EQ(ani.GetIcon(0), ani.GetIcon(2));
    EXPECT_EQ(ani.GetIcon(1), ani.GetIcon(3));
    EXPECT_NE(ani.GetIcon(0), ani.GetIcon(1));
    EXPECT_FALSE(ani.GetFrame(0)->IsIcon);
    EXPECT_EQ(ani.GetFrame(0)->HotSpot.X, 5);
    EXPECT_EQ(ani.GetFrame(0)->HotSpot.Y, 9);
    EXPECT_EQ(ani.GetIcon(0)->Width(), 32);
    EXPECT_TRUE(ani.GetFrame(1)->IsIcon);
    EXPECT_EQ(ani.GetFrame(1)->HotSpot.X, 8);  // the icon's centre
    EXPECT_EQ(ani.GetFrame(1)->HotSpot.Y, 8);
    EXPECT_EQ(ani.GetFrame(3)->Rate, 8);
    // A copy holds icons of its own.
    TAnimatedCursorImage copy;
    copy.Assign(&ani);
    ASSERT_EQ(copy.GetIconCount(), 4);
    EXPECT_NE(copy.GetIcon(0), ani.GetIcon(0));
    EXPECT_EQ(copy.GetIcon(0)->Width(), 32);
}

// Icons listed ahead of the header still load and are counted, but their frames have no step data:
// IconIndex is -1 and Rate is 0.
TEST(AnimatedCursor, FrameListBeforeHeaderAndLongTitle) {
    TAnimatedCursorImage first;
    LoadBytes(&first, FileBytes("fram_first.ani"));
    ASSERT_EQ(first.GetIconCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(first.GetFrame(i)->IconIndex, -1);
        EXPECT_EQ(first.GetFrame(i)->Rate, 0);
    }
    TAnimatedCursorImage titled;
    LoadBytes(&titled, FileBytes("long_title.ani"));
    EXPECT_EQ(titled.GetTitle(), std::string(255, 'T'));
}

// Steps whose cursors and icons are PNG entries of every kind show them as PIL reads them, the
// cursors' hot spots kept.
TEST(AnimatedCursor, PngEntriesReadAsPilReadsThem) {
    if (!piltest::HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    const piltest::TPngKinds made;
    // With no kinds the loop below would check nothing and the test would pass, so an empty list
    // counts as a failure.
    ASSERT_FALSE(made.Kinds.empty()) << made.Failure;
    for (const auto& [name, png, pil] : made.Kinds) {
        SCOPED_TRACE(name);
        const auto text = [](const std::vector<Byte>& b) { return std::string(b.begin(), b.end()); };
        TAnimatedCursorImage ani;
        // Two frames, two steps and no "seq " chunk: the steps take the icons in file order. The
        // first file is made with the hot spot (3, 5), the second with the defaults, and both hold
        // the same picture, so one PIL result serves for both.
        LoadBytes(&ani, Riff(Anih(2, 2, 6) + Fram({text(piltest::IconFileOf({png}, 2, 3, 5)),
                                                  text(piltest::IconFileOf({png}))})));
        ASSERT_EQ(ani.GetIconCount(), 2);
        EXPECT_EQ(ani.GetFrame(0)->HotSpot, TPoint(3, 5));
        for (int i = 0; i < 2; ++i) {
            const piltest::TMismatch m = piltest::CompareWithPil(RasterImage(ani.GetIcon(i)), pil);
            EXPECT_EQ(m.Wrong, 0) << "step " << i << "; the first at " << m.First;
        }
    }
}

// Damage to the container's signature or header, or a file without an icon, must raise EReadError.
// Damage further on must keep the icons read up to that point. Step counts of 0x7FFFFFFF and -3
// both have to end with the one icon present, so the count in the header must not decide how much
// is created.
TEST(AnimatedCursor, HostileFiles) {
    const std::string icon = FileBytes("im_4bit.ico");
    std::string truncated = Riff(Anih(2, 2, 6) + Fram({icon, icon}));
    // Only the end of the data goes: the header still announces two frames, and the size fields
    // keep their old values, now larger than what is left.
    truncated.resize(truncated.size() - 40);  // the second icon cut short
    // 0x80000000 turns negative when taken as a signed 32-bit number. The junk chunk is added to a
    // finished file, so it also lies beyond the length that the RIFF header states.
    std::string huge = Riff(Anih(1, 1, 6) + Fram({icon})) + "junk" + Le32(0x80000000u) + "xx";
    struct Case {
        const char* name;
        std::string bytes;
        int frames;  // -1: EReadError
    } cases[] = {
        {"not RIFF", "RIFX" + Riff(Anih(1, 1, 6) + Fram({icon})).substr(4), -1},
        {"not ACON", "RIFF" + Le32(8) + "WAVE" + Anih(1, 1, 6), -1},
        {"flags without bit 0", Riff(Anih(1, 1, 6, 0) + Fram({icon})), -1},
        {"frame count 0", Riff(Anih(0, 1, 6) + Fram({icon})), -1},
        {"no icon", Riff(Anih(1, 1, 6)), -1},
        {"truncated icon keeps the first", truncated, 1},
        {"chunk size of 2^31 ends the reading", huge, 1},
        {"step count far past the file", Riff(Anih(1, 0x7FFFFFFF, 6) + Fram({icon})), 1},
        {"negative step count", Riff(Anih(1, -3, 6) + Fram({icon})), 1},
        {"LIST larger than the file", Riff(Anih(1, 1, 6)) + "LIST" + Le32(0x7FFFFFF0u) + "fram" +
                                          Chunk("icon", icon), 1},
        {"anih shorter than its header", Riff(Chunk("anih", Le32(36) + Le32(1)) + Fram({icon})), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAnimatedCursorImage ani;
        if (c.frames < 0) {
            EXPECT_THROW(LoadBytes(&ani, c.bytes), EReadError);
        } else {
            LoadBytes(&ani, c.bytes);
            EXPECT_EQ(ani.GetIconCount(), c.frames);
        }
    }
    // A stream shorter than the count asked for is refused before anything is copied.
    TMemoryStream s;
    s.WriteBuffer("RIFF", 4);
    s.SetPosition(0);
    TAnimatedCursorImage ani;
    // The count is 2^40 bytes, about a million million, against a stream of four. The cast comes
    // before the shift because 1 << 40 does not fit a 32-bit int.
    EXPECT_THROW(ani.ReadStream(Int64(1) << 40, &s), EReadError);
}

TEST(AnimatedCursor, AMillionStepsShareOneIcon) {
    const int steps = 1000000;
    // The sequence holds one 32-bit icon index for each step. Zero bytes throughout make every
    // index 0, so 4,000,000 bytes send all the steps to the same icon.
    const std::string seq = Chunk("seq ", std::string(size_t(steps) * 4, '\0'));
    TAnimatedCursorImage ani;
    LoadBytes(&ani, Riff(Anih(1, steps, 6) + seq + Fram({FileBytes("im_4bit.ico")})));
    ASSERT_EQ(ani.GetIconCount(), steps);
    // One shared object is what keeps such a file affordable; an icon made for each step would
    // mean a million copies.
    EXPECT_EQ(ani.GetIcon(0), ani.GetIcon(steps - 1));
}

TEST(AnimatedCursor, HandedOnAsGifStripAndList) {
    TAnimatedCursorImage ani;
    LoadBytes(&ani, FileBytes("rates.ani"));
    TGIFImage gif;
    gif.Assign(&ani);
    ASSERT_EQ(gif.Count(), 4);
    // Jiffies become milliseconds by whole-number division: 10 * 100 / 6 = 166, and for the last
    // frame 40 * 100 / 6 = 666.
    EXPECT_EQ(gif.Frames(0)->AnimateInterval(), 166u);  // 10 jiffies
    EXPECT_EQ(gif.Frames(3)->AnimateInterval(), 666u);
    EXPECT_EQ(gif.GetBackgroundColor(), clWindow);
    TMemoryStream written;
    gif.SaveToStream(&written);  // the cursor's frames encode
    EXPECT_GT(written.Size(), 0);
    TBitmap strip;
    strip.Assign(&ani);
    // Each step gets a cell of the first icon's size, 16, although the second icon in this file is
    // 24 wide.
    EXPECT_EQ(strip.Width(), 16 * 4);
    EXPECT_EQ(strip.Height(), 16);
    TBitmap vertical;
    // The last argument stacks the steps from top to bottom; with false they stand side by side.
    ani.AssignToBitmap(&vertical, clWhite, false, true);
    EXPECT_EQ(vertical.Width(), 16);
    EXPECT_EQ(vertical.Height(), 16 * 4);
    TIconList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Assign(&ani);
    EXPECT_EQ(list.Count(), 4);
    // Taking over four icons must be reported once, not once for each icon.
    EXPECT_EQ(changes, 1);
    TIcon first;
    first.Assign(&ani);
    EXPECT_EQ(first.Width(), 16);
}

TEST(IconList, EntriesRoundTripWithAnEmptyOneBetween) {
    auto a = IconFile("im_4bit.ico"), b = IconFile("im_32bit.ico");
    TIconList list;
    list.Add(a.get());
    list.Add(nullptr);
    list.Add(b.get());
    TMemoryStream s;
    list.SaveToStream(&s);
    // The stored form is a 32-bit count, then for each entry a 32-bit length and that many bytes.
    // The first length is thus at offset 4, its icon at 8, and the next length at 8 + n. An empty
    // entry is a length of 0 with nothing after it.
    const auto* p = static_cast<const Byte*>(s.Memory());
    EXPECT_EQ(le::Load32(p), 3u);
    const Cardinal n = le::Load32(p + 4);
    EXPECT_EQ(n, Cardinal(FileBytes("im_4bit.ico").size()));
    EXPECT_EQ(le::Load32(p + 8 + n), 0u);
    s.SetPosition(0);
    TIconList back;
    back.LoadFromStream(&s);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Get(0)->Width(), 16);
    EXPECT_EQ(back.Get(1), nullptr);  // an empty entry
    EXPECT_EQ(back.Get(2)->Width(), 32);
    // The reader must stop exactly at the end of its own data, or whatever a stream holds after
    // the list would be read from the wrong place.
    EXPECT_EQ(s.Position(), s.Size());
}

// In each case the stream promises more than it holds. The load must raise EReadError and still
// leave the entries that were complete, so a caller that catches the error finds a usable, shorter
// list.
TEST(IconList, ShortStreamsKeepWhatWasRead) {
    const std::string icon = FileBytes("im_4bit.ico");
    struct Case {
        const char* name;
        std::string bytes;
        int kept;
    } cases[] = {
        {"count past the entries", Le32(3) + Le32(Cardinal(icon.size())) + icon, 1},
        {"length past the end", Le32(2) + Le32(Cardinal(icon.size())) + icon + Le32(0x7FFFFFFF) + "abc", 1},
        {"length cut short", Le32(1) + "\x10\x00", 0},
        {"huge count", Le32(0x7FFFFFFF), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIconList list;
        EXPECT_THROW(LoadBytes(&list, c.bytes), EReadError);
        EXPECT_EQ(list.Count(), c.kept);
    }
}

// The counter is set back to 0 before most steps, so that each expectation covers the calls just
// above it alone.
TEST(IconList, PutClearAndChanges) {
    auto a = IconFile("im_4bit.ico"), b = IconFile("im_8bit.ico");
    TIconList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Put accepts an index equal to the count and then works as Add. One further on is an error,
    // as the last line shows with index 3 on an empty list.
    list.Put(0, a.get());  // at the count: appends
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(changes, 1);
    list.Add(nullptr);
    list.Put(1, b.get());  // an empty entry gets an icon
    EXPECT_EQ(list.Get(1)->Width(), 24);
    // The list keeps a copy, so the caller still owns the icon it passed in.
    EXPECT_NE(list.Get(1), b.get());
    list.Add(a.get());
    changes = 0;
    // The list also hears of changes made directly to an icon it holds, without a call to the list
    // itself.
    list.Get(0)->Assign(b.get());  // a held icon changed in place
    EXPECT_EQ(changes, 1);
    changes = 0;
    list.Exchange(0, 2);
    list.Move(2, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.IndexOf(list.Get(1)), 1);
    // IndexOf looks for the object, not for an equal picture. The list holds copies of this icon,
    // so the original is not found.
    EXPECT_EQ(list.IndexOf(a.get()), -1);
    changes = 0;
    list.Clear();
    // Three entries go, but a single change is reported.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Get(0), EListError);
    EXPECT_THROW(list.Put(3, a.get()), EListError);
}

// The argument is the ancestor's list, or null when there is none, and the answer says whether the
// icons need storing. An empty list never does here. Because Add copies, two lists filled from the
// same icon hold different objects and count as different.
TEST(IconList, IconsStoredRule) {
    auto a = IconFile("im_4bit.ico");
    TIconList empty, one, two;
    one.Add(a.get());
    two.Add(a.get());
    EXPECT_FALSE(empty.IconsStored(nullptr));
    EXPECT_TRUE(one.IconsStored(nullptr));
    EXPECT_FALSE(one.IconsStored(&one));  // the very same icons as the ancestor's
    EXPECT_TRUE(one.IconsStored(&two));   // equal pictures, other objects
    EXPECT_TRUE(one.IconsStored(&empty));
}

TEST(Icons, InteropFilesLoadAtTheirSizes) {
    std::ifstream manifest(Dir + "manifest.txt");
    std::string name;
    int entries = 0, w = 0, h = 0, bits = 0, png = 0, files = 0;
    // All six columns have to be read to reach the next name, though only the name, width and
    // height are used. The loop ends at the first line that doesn't parse, or at once when the
    // manifest is missing; the file count after the loop catches both.
    while (manifest >> name >> entries >> w >> h >> bits >> png) {
        SCOPED_TRACE(name);
        auto icon = IconFile(name);
        HICON real = CreateRealSizeIcon(icon.get());
        int rw = 0, rh = 0;
        GetIconSize(real, rw, rh);
        // The only entry, or the first of PIL's three (all PNG, none richer than another).
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        // The handle from CreateRealSizeIcon belongs to the caller and has to be destroyed here.
        DestroyIcon(real);
        ++files;
    }
    EXPECT_EQ(files, 6);
}

TEST(Icons, DrawRealSizeIconDrawsAtTheIconsOwnSize) {
    auto icon = IconFile("im_48.ico");
    TBitmap canvas(64, 64, pf24bit);
    canvas.Canvas()->Brush()->SetColor(clWhite);
    canvas.Canvas()->FillRect(Rect(0, 0, 64, 64));
    DrawRealSizeIcon(canvas.Canvas(), icon.get(), 2, 2);
    // The icon is drawn at (2, 2), so 2 is added to each of its own coordinates. The white ground
    // makes a clear pixel distinguishable from a drawn one.
    EXPECT_EQ(canvas.Canvas()->Pixels(2 + 40, 2 + 40), clNavy);
    EXPECT_EQ(canvas.Canvas()->Pixels(2 + 5, 2 + 5), clNavy);
    EXPECT_EQ(canvas.Canvas()->Pixels(2 + 46, 2 + 46), clWhite);  // clear in the icon
    int w = 0, h = 0;
    // Without a handle the size reported is the standard 32 by 32.
    GetIconSize(nullptr, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
}

TEST(Icons, ClipboardCarriesTheIconBesideItsPicture) {
    // A clipboard held in memory takes the place of the installed one, so the test neither reads
    // nor overwrites what another program has copied.
    TMemoryClipboardService memory;
    IClipboardService* old = SetClipboardService(&memory);
    const Word saved = CF_ICON;
    // The format is registered here because the test does not run the graphics start-up, which
    // otherwise gives CF_ICON its value.
    CF_ICON = Word(RegisterClipboardFormat(IconClipboardFormatName));
    EXPECT_EQ(CreateIconFromClipboard(), nullptr);
    auto icon = IconFile("im_48.ico");
    CopyIconToClipboard(icon.get(), clYellow);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    ASSERT_TRUE(Clipboard()->HasFormat(CF_ICON));
    std::unique_ptr<TIcon> back(CreateIconFromClipboard());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Width(), 48);
    TBitmap picture;
    picture.LoadFromClipboardFormat(CF_BITMAP, Clipboard()->GetAsHandle(CF_BITMAP), nullptr);
    EXPECT_EQ(picture.Width(), 48);
    // A bitmap has no clear parts, so the colour passed to CopyIconToClipboard fills them. The
    // point (46, 46) is clear in this icon, (10, 10) is not.
    EXPECT_EQ(picture.Canvas()->Pixels(46, 46), clYellow);
    EXPECT_EQ(picture.Canvas()->Pixels(10, 10), clNavy);
    CF_ICON = saved;
    // The replacement is a local variable, so the old service must be installed again before it
    // goes out of scope.
    SetClipboardService(old);
}

namespace {

// Draws with draw on a bitmap of size x size filled with back and counts the pixels that
// differ from what ImageMagick reads in the file (name.rgba, beside it): back where it
// found the file clear, the file's colour elsewhere.
int WrongPixels(const std::string& name, int size, const std::function<void(TCanvas*)>& draw) {
    const TColor back = TColor(0xFF00FF);
    TBitmap drawn(size, size, pf24bit);
    drawn.Canvas()->Brush()->SetColor(back);
    drawn.Canvas()->FillRect(Rect(0, 0, size, size));
    draw(drawn.Canvas());
    const std::string rgba = FileBytes(name + ".rgba");
    EXPECT_EQ(rgba.size(), std::size_t(size * size * 4)) << name;
    // Data of the wrong size would be read past its end below. Counting every pixel as wrong makes
    // the caller's comparison with 0 fail as well.
    if (rgba.size() != std::size_t(size * size * 4)) return size * size;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Four bytes a pixel, top row first: with size 32 the pixel (1, 2) starts at 4 * (2 *
            // 32 + 1) = 260.
            const auto* p = reinterpret_cast<const Byte*>(&rgba[std::size_t(4 * (y * size + x))]);
            // TColor has red in its lowest byte, so the bytes 0, 0, 128 become 0x800000. Only
            // alpha 0 counts as clear; with any other alpha the file's colour is expected
            // unblended.
            const TColor want = p[3] == 0 ? back : TColor(p[0] | p[1] << 8 | p[2] << 16);
            wrong += drawn.Canvas()->Pixels(x, y) != want;
        }
    return wrong;
}

// The returned function keeps the bare pointer, so the icon must live until the drawing is done.
std::function<void(TCanvas*)> RealSize(TIcon* icon) {
    return [icon](TCanvas* c) { DrawRealSizeIcon(c, icon, 0, 0); };
}

}  // namespace

// A 24-bit entry's colours have no alpha: what is clear shows only in its AND mask, which
// every way of reading an icon or cursor applies (before: the clear parts drawn black).
TEST(Icons, TwentyFourBitEntriesKeepTheirClearParts) {
    const struct {
        const char* name;
        int size;
    } files[] = {{"mask24.ico", 32}, {"mask24.cur", 27}};
    TIconList list;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        auto icon = IconFile(f.name);
        ASSERT_EQ(icon->Width(), f.size);
        EXPECT_EQ(WrongPixels(f.name, f.size, [&](TCanvas* c) { c->Draw(0, 0, icon.get()); }), 0) << "drawn";
        EXPECT_EQ(WrongPixels(f.name, f.size, RealSize(icon.get())), 0) << "at its own size";
        // Both icons are gathered here for the stored form checked after the loop, in the order of
        // files, so that index i means the same picture in both.
        list.Add(icon.get());
    }
    // The icon list's stored form, read back.
    TMemoryStream stored;
    list.SaveToStream(&stored);
    stored.SetPosition(0);
    TIconList back;
    back.LoadFromStream(&stored);
    ASSERT_EQ(back.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(WrongPixels(files[i].name, files[i].size, RealSize(back.Get(i))), 0) << "from the icon list";
    }
    // An animated cursor's steps: the two files and a 32-bit icon.
    TAnimatedCursorImage ani;
    LoadBytes(&ani, FileBytes("mask24.ani"));
    ASSERT_EQ(ani.GetIconCount(), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(WrongPixels(files[i].name, files[i].size, RealSize(ani.GetIcon(i))), 0) << "a cursor's step";
    }
    // Step 1 is the cursor file: it must keep its own hot spot (3, 20), where an icon would get
    // its centre.
    EXPECT_FALSE(ani.GetFrame(1)->IsIcon);
    EXPECT_EQ(ani.GetFrame(1)->HotSpot.X, 3);
    EXPECT_EQ(ani.GetFrame(1)->HotSpot.Y, 20);
    // A clear corner of the strip shows the back colour, for each step.
    TBitmap strip;
    ani.AssignToBitmap(&strip, clWhite, false, false);
    ASSERT_EQ(strip.Width(), 32 * 3);
    // The cells are 32 wide, the size of the first icon, so x = 32 * i, y = 0 is the top left
    // corner of step i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(strip.Canvas()->Pixels(32 * i, 0), clWhite) << "step " << i;
}

// The start-up fills the screen's cursor table: the screen is made first, as the program's
// start-up makes it.
using GraphicsUnits = ControlsTest;

TEST_F(GraphicsUnits, StartOnceAndShutDown) {
    // The clipboard formats are left as this test found them, for the tests after it.
    const Word foundGif = CF_GIF, foundIcon = CF_ICON;
    // The restoring runs when the test leaves its scope, also when a failed ASSERT returns early.
    auto restore = ScopeExit([&] {
        CF_GIF = foundGif;
        CF_ICON = foundIcon;
    });
    StartUpGraphicsUnits();
    const Word gif = CF_GIF, icon = CF_ICON;
    StartUpGraphicsUnits();  // a second call changes nothing
    EXPECT_EQ(CF_GIF, gif);
    EXPECT_NE(CF_GIF, 0);
    EXPECT_NE(CF_ICON, 0);
    EXPECT_NE(CF_GIF, CF_ICON);
    EXPECT_EQ(icon, CF_ICON);
    EXPECT_EQ(ClipboardFormatName(CF_GIF), "GIF Image");
    ASSERT_TRUE(Screen->HasCursor(crQaHand));
    ASSERT_TRUE(Screen->HasCursor(crQaDrag));
    EXPECT_EQ(Screen->CursorHotSpot(crQaHand).X, 6);
    EXPECT_EQ(Screen->CursorHotSpot(crQaHand).Y, 16);
    EXPECT_EQ(Screen->CursorHotSpot(crQaDrag).X, 15);
    EXPECT_EQ(Screen->CursorHotSpot(crQaDrag).Y, 16);
    // FindClass returns a function that creates the object, and the caller owns the result. The
    // lower-case name below shows that the case of the letters does not matter.
    std::unique_ptr<TPersistent> made(FindClass("TGIFImage")());
    EXPECT_NE(dynamic_cast<TGIFImage*>(made.get()), nullptr);
    std::unique_ptr<TPersistent> frame(FindClass("tgifframe")());
    EXPECT_NE(dynamic_cast<TGIFFrame*>(frame.get()), nullptr);
    ASSERT_TRUE(TPicture::FileFormatFactory("gif"));
    std::unique_ptr<TGraphic> g(TPicture::FileFormatFactory("GIF")());
    EXPECT_EQ(g->ClassName(), "TGIFImage");
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_ICON));
    EXPECT_NE(TPicture::GraphicFilter().find("CompuServe GIF Image (*.gif)"), std::string::npos);
    zvtest::TTempDir dir;
    const std::string file = dir.File("a.gif");
    TGIFImage picture;
    auto bmp = std::make_unique<TBitmap>(3, 3, pf24bit);
    picture.Assign(bmp.get());
    // The file is written while the units are running. The same file loads now and is refused
    // after the shut-down, so the difference comes from the registration and not from the file.
    picture.SaveToFile(file);
    TPicture loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Graphic()->ClassName(), "TGIFImage");
    ShutDownGraphicsUnits();
    EXPECT_FALSE(TPicture::FileFormatFactory("gif"));
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_GIF));
    TPicture after;
    EXPECT_THROW(after.LoadFromFile(file), EInvalidGraphic);
}

// Without the screen nothing starts, and the start-up says so; with it, a start-up then runs
// every step, the cursors included.
TEST_F(GraphicsUnits, NothingStartsWithoutTheScreen) {
    const Word foundGif = CF_GIF, foundIcon = CF_ICON;
    TScreen* const screen = Screen;
    auto restore = ScopeExit([&] {
        // The screen is put back before the shut-down is called, and the format numbers come last,
        // so that nothing in the shut-down can alter the restored values.
        Screen = screen;
        ShutDownGraphicsUnits();
        CF_GIF = foundGif;
        CF_ICON = foundIcon;
    });
    // An earlier test may have left the units started, and a second start-up does nothing, so the
    // test has to begin from a shut-down state.
    ShutDownGraphicsUnits();
    // The cursor entry is emptied by hand. If it is filled after the failed start-up, that
    // start-up must have done it.
    Screen->SetCursors(crQaHand, nullptr, 0, 0);
    CF_GIF = 0;
    CF_ICON = 0;
    Screen = nullptr;
    EXPECT_THROW(StartUpGraphicsUnits(), EInvalidOperation);
    // The screen has to be back before the checks, since HasCursor is called through it.
    Screen = screen;
    EXPECT_EQ(CF_GIF, 0);
    EXPECT_EQ(CF_ICON, 0);
    EXPECT_FALSE(TPicture::FileFormatFactory("gif"));
    EXPECT_FALSE(Screen->HasCursor(crQaHand));
    // The refused call must not count as a start: if it did, this one would be taken for a repeat
    // and skip the work.
    StartUpGraphicsUnits();
    EXPECT_TRUE(Screen->HasCursor(crQaHand));
    EXPECT_TRUE(Screen->HasCursor(crQaDrag));
    EXPECT_NE(CF_GIF, 0);
    EXPECT_NE(CF_ICON, 0);
    EXPECT_TRUE(TPicture::FileFormatFactory("gif"));
}
