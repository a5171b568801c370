// Compound documents: round trips, what olefile reads of what we write, what we read of
// LibreOffice's files, and malformed documents that must fail with an error.
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"

using namespace stgtest;

namespace {

// Tests a reader and writer of compound documents by building documents, reading them back and
// comparing the result as a TDumped: stream bytes by UTF-8 path plus a list of storage paths.
// WriteTree turns a list of TSpec into a document and returns what should be found in it, Collect
// and OlefileDump produce what was found, and ExpectSame compares the two. The malformed cases
// start from the small BaseDocument, patch a few bytes at positions TLayout works out, and expect
// an EStorageError with a given code and message. A writer has to call Commit before its bytes or
// file are read. The sizes and seeds in BaseDocument are repeated in the tests that check its
// contents, so they must change together.
struct TSpec {
    std::u16string Path;  // '/'-separated; a trailing '/' makes a storage
    std::size_t Size;
};

// A tree with streams on both sides of the mini-stream cutoff, empty ones, nested storages,
// Hangul and control-character names, and enough siblings for a deep red-black tree.
std::vector<TSpec> SampleTree() {
    // A storage has to stand before everything inside it, because WriteTree looks the parent up
    // among the storages already made. Sizes 63 and 64 lie around one mini sector, 4095 and 4096
    // around the cutoff where a stream moves from the mini stream to sectors of its own.
    std::vector<TSpec> t = {
        {u"Workbook", 5000},        {u"\x05SummaryInformation", 200},
        {u"Empty", 0},              {u"Tiny", 1},
        {u"Edge63", 63},            {u"Edge64", 64},
        {u"Edge4095", 4095},        {u"Edge4096", 4096},
        {u"_VBA_PROJECT_CUR/", 0},  {u"_VBA_PROJECT_CUR/VBA/", 0},
        {u"_VBA_PROJECT_CUR/VBA/dir", 300}, {u"_VBA_PROJECT_CUR/VBA/Module1", 9000},
        {u"_VBA_PROJECT_CUR/PROJECT", 50},  {u"한글스트림", 777},
        {u"자료/", 0},              {u"자료/내용", 10},
        {u"EmptyStorage/", 0},
    };
    // Adds S00 to S39 with sizes 0, 37, 74 and so on up to 1443, so these forty all stay below the
    // cutoff and share the mini stream. The two digits are built by hand and hold only while i is
    // below 100.
    for (int i = 0; i < 40; ++i) {
        std::u16string n = u"S";
        n += char16_t(u'0' + i / 10);
        n += char16_t(u'0' + i % 10);
        t.push_back({n, std::size_t(i * 37)});
    }
    return t;
}

// Encodes each UTF-16 unit by itself in one, two or three bytes, so names must stay within the
// Basic Multilingual Plane. For example U+D55C (한) becomes ED 95 9C. The shifts bind tighter than
// the |, which is why they need no parentheses there.
std::string Utf8(const std::u16string& s) {
    std::string u8;
    for (char16_t c : s) {
        if (c < 0x80) u8 += char(c);
        else if (c < 0x800) u8 += char(0xC0 | c >> 6), u8 += char(0x80 | (c & 0x3F));
        else u8 += char(0xE0 | c >> 12), u8 += char(0x80 | (c >> 6 & 0x3F)), u8 += char(0x80 | (c & 0x3F));
    }
    return u8;
}

// Writes the tree into a new document and returns what it wrote, by path.
TDumped WriteTree(TStorage& root, const std::vector<TSpec>& tree) {
    TDumped expected;
    // Keeps each created storage open under its full path without the trailing slash, so that
    // later entries can be made inside it. They are released when the function returns, before the
    // caller commits the root.
    std::map<std::u16string, std::unique_ptr<TStorage>> storages;
    // An empty path means the root. For any other, at() throws if the list names a child before
    // its storage, instead of quietly adding a null entry.
    auto storageOf = [&](const std::u16string& dir) -> TStorage& {
        return dir.empty() ? root : *storages.at(dir);
    };
    // Each stream takes the next seed, so that bytes landing in the wrong stream can show up in
    // the comparison.
    unsigned seed = 1;
    for (const TSpec& s : tree) {
        // Reads back() without a check, so a path in the list must not be empty.
        const bool isStorage = s.Path.back() == u'/';
        std::u16string path = isStorage ? s.Path.substr(0, s.Path.size() - 1) : s.Path;
        std::size_t slash = path.rfind(u'/');
        // Splits at the last slash: "_VBA_PROJECT_CUR/VBA/dir" gives the parent
        // "_VBA_PROJECT_CUR/VBA" and the name "dir". Without a slash the parent is empty, which
        // storageOf takes as the root.
        std::u16string dir = slash == std::u16string::npos ? u"" : path.substr(0, slash);
        std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
        if (isStorage) {
            storages[path] = storageOf(dir).CreateStorage(name);
            expected.Storages.push_back(Utf8(path));
        } else {
            std::vector<Byte> bytes = Pattern(s.Size, seed++);
            auto st = storageOf(dir).CreateStream(name);
            // Written in pieces with a seek back, as a record writer does.
            if (bytes.size() > 10) {
                // The first 10 bytes and the rest go in separately, then bytes 3 to 6 are written
                // again with the same values. The content is unchanged, but a writer that cut the
                // stream at the seek position or lost its length would be caught.
                st->WriteBuffer(bytes.data(), 10);
                st->WriteBuffer(bytes.data() + 10, Int64(bytes.size()) - 10);
                st->Seek(3, soBeginning);
                st->WriteBuffer(bytes.data() + 3, 4);
            } else if (!bytes.empty()) {
                // Streams of 1 to 10 bytes go in whole. An empty one gets no write at all, yet it
                // must still exist in the document and is still recorded as expected.
                st->WriteBuffer(bytes.data(), Int64(bytes.size()));
            }
            expected.Streams[Utf8(path)] = bytes;
        }
    }
    return expected;
}

// A failed ASSERT here leaves only this function; the calling test goes on.
void ExpectSame(const TDumped& expected, const TDumped& got) {
    // With equal counts, finding each expected path below also proves that there is no extra
    // stream.
    ASSERT_EQ(expected.Streams.size(), got.Streams.size());
    for (const auto& [path, bytes] : expected.Streams) {
        auto it = got.Streams.find(path);
        ASSERT_NE(it, got.Streams.end()) << path;
        // Compares inside EXPECT_TRUE and prints only the sizes, as EXPECT_EQ would try to print
        // the contents of both vectors.
        EXPECT_TRUE(it->second == bytes) << path << ": " << it->second.size() << " vs " << bytes.size();
    }
    // Storages are listed in creation order on one side and in the reader's order on the other, so
    // sorted copies are compared.
    std::vector<std::string> a = expected.Storages, b = got.Storages;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

}  // namespace

TEST(StructuredStorage, RoundTripInMemory) {
    auto doc = StgCreateDocfileOnMemory();
    TDumped expected = WriteTree(*doc, SampleTree());
    doc->Commit();
    std::vector<Byte> image = doc->DocumentBytes();
    ASSERT_TRUE(StgIsStorageMemory(image.data(), image.size()));
    // The header and the sectors are 512 bytes each, so a whole document is a multiple of that.
    EXPECT_EQ(image.size() % 512, 0u);

    auto read = StgOpenStorageOnMemory(image);
    TDumped got;
    Collect(*read, "", got);
    ExpectSame(expected, got);
    // Names are found as the format compares them: without regard to letter case.
    EXPECT_EQ(read->OpenStream(u"WORKBOOK")->Size(), 5000);
    // The lookup without regard to case has to hold at each level, for nested storages as well as
    // for the stream.
    EXPECT_EQ(read->OpenStorage(u"_vba_project_cur")->OpenStorage(u"vba")->OpenStream(u"MODULE1")->Size(), 9000);
}

TEST(StructuredStorage, ListingIsInTheFormatsNameOrder) {
    auto doc = StgCreateDocfileOnMemory();
    // Created in an order that is neither alphabetical nor the expected one, so a listing in
    // creation order would fail.
    for (const char16_t* n : {u"bbb", u"A", u"aa", u"Zz", u"c"}) doc->CreateStream(n);
    doc->Commit();
    auto read = StgOpenStorageOnMemory(doc->DocumentBytes());
    std::vector<std::u16string> names;
    for (const TStatStg& e : read->EnumElements()) names.push_back(e.Name);
    // Shorter names come first, and names of equal length are compared without case: A and c (1),
    // aa and Zz (2), then bbb (3). A plain alphabetical sort would put aa before c.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"c", u"aa", u"Zz", u"bbb"}));
}

TEST(StructuredStorage, OlefileReadsWhatWeWriteByteForByte) {
    TTempDir tmp;
    const std::string file = tmp.File("tree.cfb");
    TDumped expected;
    {
        // The block destroys the document before another reader opens the file.
        auto doc = StgCreateDocfile(file);
        expected = WriteTree(*doc, SampleTree());
        doc->Commit();
    }
    TDumped olefile = OlefileDump(file, tmp.File("dump"));
    // The dump also reports on the red-black tree of the directory. A reader can find all streams
    // in a badly balanced tree, so comparing the contents alone would not show this.
    EXPECT_NE(olefile.Output.find("rbtree ok"), std::string::npos) << olefile.Output;
    // An empty storage is a storage to both readers.
    ExpectSame(expected, olefile);
    TDumped ours;
    Collect(*StgOpenStorage(file), "", ours);
    ExpectSame(expected, ours);
}

TEST(StructuredStorage, BigFileUsesDifatSectorsBothWays) {
    TTempDir tmp;
    const std::string file = tmp.File("big.cfb");
    // More than 109 FAT sectors (7,141,376 bytes of sectors) needs DIFAT sectors.
    const std::vector<Byte> big = Pattern(8'000'000, 7);
    // A second stream, below the cutoff, checks that the mini stream is also found in a file of
    // this size.
    const std::vector<Byte> small = Pattern(100, 8);
    {
        auto doc = StgCreateDocfile(file);
        doc->CreateStream(u"Big")->WriteBuffer(big.data(), Int64(big.size()));
        doc->CreateStream(u"Small")->WriteBuffer(small.data(), Int64(small.size()));
        doc->Commit();
    }
    std::vector<Byte> img = zvtest::ReadFileBytes<std::vector<Byte>>(file);
    EXPECT_GT(Get32(img, 0x2C), 109u);  // FAT sectors
    EXPECT_GE(Get32(img, 0x48), 1u);    // DIFAT sectors

    auto read = StgOpenStorage(file);
    auto st = read->OpenStream(u"Big");
    std::vector<Byte> back(big.size());
    st->ReadBuffer(back.data(), Int64(back.size()));
    EXPECT_TRUE(back == big);

    TDumped olefile = OlefileDump(file, tmp.File("dump"));
    // Indexing a missing stream gives an empty vector, so an absent "Big" fails the comparison
    // instead of throwing.
    EXPECT_TRUE(olefile.Streams["Big"] == big);
    EXPECT_TRUE(olefile.Streams["Small"] == small);
}

TEST(StructuredStorage, ReadsWhatLibreOfficeWrites) {
    TTempDir tmp;
    for (const char* name : {"lo_csv.xls", "lo_rows.xls"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(ZV_SOURCE_DIR "/tests/spreadsheet/data/") + name;
        // Here olefile's reading is the expected side, as nothing in the test knows the contents
        // beforehand. Each file gets a dump folder of its own.
        TDumped olefile = OlefileDump(file, tmp.File(name));
        // Stops if the dump is empty; otherwise two empty results would compare as equal.
        ASSERT_FALSE(olefile.Streams.empty()) << olefile.Output;
        ASSERT_TRUE(olefile.Streams.count("Workbook"));
        TDumped ours;
        Collect(*StgOpenStorage(file), "", ours);
        ExpectSame(olefile, ours);
    }
}

TEST(StructuredStorage, MisuseIsRefused) {
    auto doc = StgCreateDocfileOnMemory();
    doc->CreateStream(u"Name");
    // Runs the call and returns the code of its EStorageError, or -1 if nothing was thrown. An
    // exception of another type passes through and fails the test.
    auto code = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EStorageError& e) {
            return int(e.Code);
        }
        return -1;
    };
    EXPECT_EQ(code([&] { doc->CreateStream(u"NAME"); }), stgFileExists);
    // Streams and storages in one parent share their names, so a storage cannot take the name of a
    // stream either.
    EXPECT_EQ(code([&] { doc->CreateStorage(u"name"); }), stgFileExists);
    EXPECT_EQ(code([&] { doc->CreateStream(u"a/b"); }), stgInvalidName);
    // The longest name the format allows has 31 characters, so 32 is the first length to be
    // refused.
    EXPECT_EQ(code([&] { doc->CreateStream(std::u16string(32, u'x')); }), stgInvalidName);
    EXPECT_EQ(code([&] { doc->CreateStream(u""); }), stgInvalidName);
    EXPECT_EQ(code([&] { doc->OpenStream(u"Missing"); }), stgFileNotFound);
    // "Name" exists but is a stream; opening it as a storage counts as not found.
    EXPECT_EQ(code([&] { doc->OpenStorage(u"Name"); }), stgFileNotFound);
    doc->Commit();
    auto read = StgOpenStorageOnMemory(doc->DocumentBytes());
    EXPECT_EQ(code([&] { read->CreateStream(u"New"); }), stgAccessDenied);
    EXPECT_EQ(code([&] {
                  Byte b = 0;
                  // A document opened from memory this way is read only, and that covers the
                  // streams opened from it as well as the creation of new ones.
                  read->OpenStream(u"Name")->Write(&b, 1);
              }),
              stgAccessDenied);
    std::vector<Byte> text = {'h', 'e', 'l', 'l', 'o', '\n'};
    // Six bytes without the signature are reported as not compound. A file that has the signature
    // but is cut short is reported as corrupt, which the TruncatedHeader case checks.
    EXPECT_EQ(code([&] { StgOpenStorageOnMemory(text); }), stgNotCompound);
    // The question whether a file is a storage answers false for a missing file, while opening the
    // same path throws.
    EXPECT_FALSE(StgIsStorageFile("/nonexistent/zv-nothing.xls"));
    EXPECT_EQ(code([&] { StgOpenStorage("/nonexistent/zv-nothing.xls"); }), stgIOError);
    // A document whose file cannot be made reports it and leaves nothing to write.
    EXPECT_EQ(code([&] { StgCreateDocfile("/nonexistent/zv-folder/new.xls"); }), stgIOError);
}

// ---- Malformed documents ----------------------------------------------------------------
namespace {

// A small valid document: "Big" in sectors, "Small" in the mini stream, a storage "Sub".
std::vector<Byte> BaseDocument() {
    auto doc = StgCreateDocfileOnMemory();
    // 5120 bytes put "Big" above the 4096 cutoff, in ten sectors. "Small" needs three mini sectors
    // of 64 bytes and "Inner" one. Several patches count on these numbers.
    std::vector<Byte> big = Pattern(10 * 512, 1), small = Pattern(150, 2), inner = Pattern(40, 3);
    doc->CreateStream(u"Big")->WriteBuffer(big.data(), Int64(big.size()));
    doc->CreateStream(u"Small")->WriteBuffer(small.data(), Int64(small.size()));
    doc->CreateStorage(u"Sub")->CreateStream(u"Inner")->WriteBuffer(inner.data(), Int64(inner.size()));
    doc->Commit();
    return doc->DocumentBytes();
}

// A document whose FAT needs DIFAT sectors, made by hand: 380 FAT sectors claimed, 109 in
// the header and the rest in two DIFAT sectors that point at each other.
std::vector<Byte> DifatCycleDocument() {
    std::vector<Byte> img = BaseDocument();
    // Makes room for the header and sectors 0 to 398, so that the DIFAT sectors 350 and 351 and
    // the sector numbers listed in them lie inside the file. The loop is then what is wrong, not
    // the range.
    img.resize(512 * 400, 0);
    Put32(img, 0x2C, 380);  // FAT sectors: more than the header and both DIFAT sectors list
    Put32(img, 0x44, 350);  // first DIFAT sector
    Put32(img, 0x48, 2);    // DIFAT sectors
    // Starts at 1 because entry 0 already names the real FAT sector of the base document.
    for (int i = 1; i < 109; ++i) Put32(img, 0x4C + 4 * i, Cardinal(i));
    // A DIFAT sector holds 127 FAT sector numbers, and its last four bytes name the next DIFAT
    // sector. The header and both sectors list 109 + 127 + 127 = 363, fewer than the 380 claimed,
    // so a reader still has sectors to find when it comes back to 350.
    for (int k = 0; k < 127; ++k) Put32(img, TLayout::SectorAt(350) + 4 * k, Cardinal(200 + k));
    Put32(img, TLayout::SectorAt(350) + 4 * 127, 351);
    for (int k = 0; k < 127; ++k) Put32(img, TLayout::SectorAt(351) + 4 * k, Cardinal(200 + k));
    Put32(img, TLayout::SectorAt(351) + 4 * 127, 350);
    return img;
}

// Opens the document and reads every element, as a reader of kept streams does.
TDumped ReadEverything(const std::vector<Byte>& img) {
    auto doc = StgOpenStorageOnMemory(img);
    TDumped d;
    Collect(*doc, "", d);
    return d;
}

struct TMalformed {
    const char* Name;
    const char* Says;  // part of the message: the fault is found where it lies
    // Changes the image in place; it may also resize or replace it.
    std::function<void(std::vector<Byte>&)> Patch;
    TStgErrorCode Code = stgCorrupt;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its reports.
void PrintTo(const TMalformed& m, std::ostream* os) { *os << m.Name; }

const std::vector<TMalformed>& MalformedCases() {
    // A static inside the function is built on first use. The suite below is instantiated during
    // static initialization, where a global list in another file might not be ready yet.
    static const std::vector<TMalformed> cases = {
        {"FatSelfLoop", "loops",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal s = Get32(img, l.Start(l.Find("Big")));
             Put32(img, l.FatAt(s), s);
         }},
        {"TwoSectorCycle", "loops",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal s = Get32(img, l.Start(l.Find("Big")));
             // Makes the chain run s, s + 1, s. This relies on the writer laying "Big" in
             // consecutive sectors, which StreamBytesInPlace checks.
             Put32(img, l.FatAt(s + 1), s);
         }},
        {"DirectoryChainLoop", "chain of the directory loops",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             // Five directory entries at four to a sector take two sectors, so the last one now
             // leads back to the first.
             Put32(img, l.FatAt(l.dirSectors.back()), l.dirSectors.front());
         }},
        {"DifatCycle", "DIFAT chain loops", [](std::vector<Byte>& img) { img = DifatCycleDocument(); }},
        {"MiniFatCycle", "loops at mini sector",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal m = Get32(img, l.Start(l.Find("Small")));
             // The same two-step cycle in the mini FAT, within the three mini sectors of "Small".
             Put32(img, l.MiniFatAt(m + 1), m);
         }},
        {"EntryIsItsOwnChild", "reached twice",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal sub = l.Find("Sub");
             Put32(img, l.Child(sub), sub);
         }},
        {"EntryIsItsOwnSibling", "reached twice",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal big = l.Find("Big");
             Put32(img, l.Left(big), big);
         }},
        {"SiblingCycle", "reached twice",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Cardinal big = l.Find("Big"), small = l.Find("Small"), sub = l.Find("Sub");
             // Clears the old sibling links first, so that the only path through the tree is the
             // cycle made below: root, "Big", "Small" and "Big" again.
             for (Cardinal e : {big, small, sub}) {
                 Put32(img, l.Left(e), 0xFFFFFFFF);
                 Put32(img, l.Right(e), 0xFFFFFFFF);
             }
             Put32(img, l.Child(0), big);
             Put32(img, l.Right(big), small);
             Put32(img, l.Right(small), big);
         }},
        {"ChildOutOfRange", "does not exist",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Put32(img, l.Child(l.Find("Sub")), 9999);
         }},
        {"UnusedEntryInTree", "stands in the tree",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             // Type 0 marks an unused entry, while the links of the tree still lead to it.
             img[l.Type(l.Find("Big"))] = 0;
         }},
        {"StreamLongerThanItsChain", "longer than its sector chain",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             // Claims 6144 bytes for a chain of ten sectors, which holds 5120.
             Put32(img, l.Size(l.Find("Big")), 12 * 512);
         }},
        {"SmallStreamLongerThanMiniStream", "larger than the mini stream",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             // 4000 is still below the cutoff, so the stream is looked for in the mini stream,
             // which holds only the few mini sectors of "Small" and "Inner". A size of 4096 or
             // more would test the ordinary chain instead.
             Put32(img, l.Size(l.Find("Small")), 4000);
         }},
        {"SectorPastTheEnd", "out of range",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             Put32(img, l.Start(l.Find("Big")), 50000);
         }},
        {"FatSectorPastTheEnd", "past the end", [](std::vector<Byte>& img) { Put32(img, 0x4C, 70000); }},
        {"MiniStreamPastItsChain", "mini stream is larger than the file",
         [](std::vector<Byte>& img) {
             TLayout l(img);
             // Entry 0 is the root, whose size is the length of the mini stream. 64,000 bytes is
             // more than its sector chain holds.
             Put32(img, l.Size(0), 64 * 1000);
         }},
        {"TruncatedFile", "", [](std::vector<Byte>& img) { img.resize(img.size() - 3 * 512 - 100); }},
        {"TruncatedHeader", "cut short", [](std::vector<Byte>& img) { img.resize(300); }},
        {"BadSignature", "Not a compound", [](std::vector<Byte>& img) { img[0] ^= 0xFF; }, stgNotCompound},
        {"BadSectorShift", "unsupported version", [](std::vector<Byte>& img) { img[0x1E] = 10; }},
        {"HugeFatCount", "more FAT sectors", [](std::vector<Byte>& img) { Put32(img, 0x2C, 0x7FFFFFFF); }},
    };
    return cases;
}

class MalformedDocument : public ::testing::TestWithParam<TMalformed> {};

}  // namespace

namespace {
// The stream's pieces where they lie, joined, and how many there were.
std::vector<Byte> JoinedPieces(const TStorageStream& st, std::size_t& count) {
    std::vector<std::span<const Byte>> pieces;
    EXPECT_TRUE(st.PiecesInPlace(pieces));
    count = pieces.size();
    std::vector<Byte> joined;
    for (const std::span<const Byte>& p : pieces) {
        // A piece without bytes would leave the joined result right but make the count wrong.
        EXPECT_FALSE(p.empty());
        joined.insert(joined.end(), p.begin(), p.end());
    }
    return joined;
}
}  // namespace

// A stream whose sectors follow each other, and one from the mini stream, are handed out
// where they lie, in one piece; one whose sectors are apart is handed out in its pieces
// (one per run of sectors), not in one; one being written is not handed out, and each still
// reads whole.
TEST(StructuredStorage, StreamBytesInPlace) {
    std::vector<Byte> img = BaseDocument();
    // Must repeat the sizes and seeds of BaseDocument.
    const std::vector<Byte> big = Pattern(10 * 512, 1), small = Pattern(150, 2);
    auto bytesOf = [](TStorageStream& st) {
        std::vector<Byte> b(std::size_t(st.Size()));
        // Goes back to the start, so the result does not depend on where earlier calls left the
        // position.
        st.Seek(0, soBeginning);
        st.ReadBuffer(b.data(), Int64(b.size()));
        return b;
    };
    std::size_t pieces = 0;
    {
        auto doc = StgOpenStorageOnMemory(img);
        for (auto [name, want] : {std::pair{u"Big", &big}, std::pair{u"Small", &small}}) {
            auto st = doc->OpenStream(name);
            const Byte* data = nullptr;
            Int64 size = -1;
            ASSERT_TRUE(st->BytesInPlace(data, size));
            EXPECT_TRUE(std::vector<Byte>(data, data + size) == *want);
            EXPECT_TRUE(JoinedPieces(*st, pieces) == *want);
            EXPECT_EQ(pieces, 1u);
        }
    }
    // The second sector of "Big" moved to a new sector at the end of the file.
    TLayout l(img);
    const Cardinal first = Get32(img, l.Start(l.Find("Big"))), second = l.Fat(first);
    // The header takes the first 512 bytes, so an image of n blocks has sectors 0 to n - 2, and
    // the one appended next is n - 1.
    const Cardinal moved = Cardinal(img.size() / 512 - 1);
    // One FAT sector maps 128 sectors; beyond that the new sector would have no entry to patch.
    ASSERT_LT(moved, 128u);
    img.insert(img.end(), img.begin() + std::ptrdiff_t(TLayout::SectorAt(second)),
               img.begin() + std::ptrdiff_t(TLayout::SectorAt(second) + 512));
    // Links the new sector to the old third one, then the first to the new one. The old second
    // sector is marked free last, once its link has been copied.
    Put32(img, l.FatAt(moved), l.Fat(second));
    Put32(img, l.FatAt(first), moved);
    Put32(img, l.FatAt(second), 0xFFFFFFFF);
    {
        auto doc = StgOpenStorageOnMemory(img);
        auto st = doc->OpenStream(u"Big");
        const Byte* data = nullptr;
        Int64 size = 0;
        EXPECT_FALSE(st->BytesInPlace(data, size));
        EXPECT_TRUE(bytesOf(*st) == big);
        EXPECT_TRUE(JoinedPieces(*st, pieces) == big);
        // The pieces are the first sector, the moved second, and the eight that still follow each
        // other.
        EXPECT_EQ(pieces, 3u);
    }
    auto written = StgCreateDocfileOnMemory();
    auto st = written->CreateStream(u"New");
    st->WriteBuffer(small.data(), Int64(small.size()));
    const Byte* data = nullptr;
    Int64 size = 0;
    // A stream being written refuses both calls, even when it is small and was written in one go.
    EXPECT_FALSE(st->BytesInPlace(data, size));
    std::vector<std::span<const Byte>> none;
    EXPECT_FALSE(st->PiecesInPlace(none));
}

// A stream whose sectors lie in runs out of order: every read, wherever it starts and
// however far it goes, gives the stream's bytes.
TEST(StructuredStorage, ReadsAcrossScatteredRunsOfSectors) {
    std::vector<Byte> img = BaseDocument();
    const std::vector<Byte> big = Pattern(10 * 512, 1);
    TLayout l(img);
    std::vector<Cardinal> chain;
    // Collects the sector numbers before any link is changed, up to the end-of-chain mark
    // 0xFFFFFFFE.
    for (Cardinal s = Get32(img, l.Start(l.Find("Big"))); s != 0xFFFFFFFE; s = l.Fat(s)) chain.push_back(s);
    ASSERT_EQ(chain.size(), 10u);
    // Stream sector k goes to the file's sector chain[order[k]]: runs of 3, 2, 1, 1, 1 and 2.
    const int order[10] = {3, 4, 5, 0, 1, 9, 8, 2, 6, 7};
    for (int k = 0; k < 10; ++k) {
        const Cardinal at = chain[std::size_t(order[k])];
        // Copies from the pattern and not from the image, as earlier rounds have already
        // overwritten sectors there.
        std::copy(big.begin() + 512 * k, big.begin() + 512 * (k + 1), img.begin() + std::ptrdiff_t(TLayout::SectorAt(at)));
        // Links each sector to the one holding the next part of the stream. For k = 2 the sector
        // is chain[5] and its link chain[0], which ends the first run; k = 9 gets the end mark.
        Put32(img, l.FatAt(at), k == 9 ? 0xFFFFFFFE : chain[std::size_t(order[k + 1])]);
    }
    // The stream now begins at chain[3], so its directory entry has to say so.
    Put32(img, l.Start(l.Find("Big")), chain[std::size_t(order[0])]);
    auto doc = StgOpenStorageOnMemory(img);
    auto st = doc->OpenStream(u"Big");
    const Byte* data = nullptr;
    Int64 size = 0;
    EXPECT_FALSE(st->BytesInPlace(data, size));
    std::size_t pieces = 0;
    EXPECT_TRUE(JoinedPieces(*st, pieces) == big);
    EXPECT_EQ(pieces, 6u);
    // Steps of 37 share no factor with 512, so the starts fall at shifting offsets within the
    // sectors and not just at their edges.
    for (std::size_t from = 0; from < big.size(); from += 37)
        for (std::size_t length : {1, 100, 511, 512, 513, 1500, 6000}) {
            // A read past the end is short, not an error: from 5106, a request for 100 bytes gives
            // the last 14.
            const std::size_t want = std::min(length, big.size() - from);
            std::vector<Byte> got(length, 0xEE);
            st->Seek(Int64(from), soBeginning);
            ASSERT_EQ(st->Read(got.data(), Int64(length)), Int64(want)) << from << " " << length;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(want), big.begin() + std::ptrdiff_t(from)))
                << from << " " << length;
            // The position moves by the bytes delivered, not by the bytes asked for.
            ASSERT_EQ(st->Position(), Int64(from + want));
        }
}

// If the base document were faulty, the malformed cases could fail for reasons other than their
// patches.
TEST(StructuredStorage, BaseDocumentOfTheMalformedCasesIsSound) {
    TDumped d;
    EXPECT_NO_THROW(d = ReadEverything(BaseDocument()));
    EXPECT_EQ(d.Streams["Big"], Pattern(10 * 512, 1));
    EXPECT_EQ(d.Streams["Small"], Pattern(150, 2));
    EXPECT_EQ(d.Streams["Sub/Inner"], Pattern(40, 3));
}

TEST_P(MalformedDocument, FailsWithAnError) {
    std::vector<Byte> img = BaseDocument();
    GetParam().Patch(img);
    try {
        ReadEverything(img);
        // Reached only if the damaged document was read without an exception. An exception of
        // another type is not caught here and fails the test too.
        ADD_FAILURE() << "no error";
    } catch (const EStorageError& e) {
        EXPECT_EQ(e.Code, GetParam().Code) << e.Message();
        // The message is checked as well as the code, because most cases share stgCorrupt and
        // could otherwise pass by tripping over a different check.
        EXPECT_NE(e.Message().find(GetParam().Says), std::string::npos) << e.Message();
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedDocument, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.Name); });
