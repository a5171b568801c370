// Record framing: how the stream is cut into records, what is attached to what, and what a
// short or malformed record does; reads of bytes across CONTINUE records.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffSST.h"

using namespace bifftest;

namespace {

// Loads every record of the stream; each gives "id" (4 hex digits), "+n" for n CONTINUE
// records and ">id" for a follower, or "!message" when loading it failed (loading goes on
// with what follows).
// With fromMemory the records are read through the in-memory reader instead of the stream;
// with a piece length too, from the bytes cut in pieces of that length.
std::vector<std::string> Walk(const TBytes& bytes, bool fromMemory = false, std::size_t pieceLength = 0) {
    auto s = StreamOf(bytes);
    std::vector<std::span<const Byte>> pieces;
    // A piece length of 0 stops this loop before its first round, leaving no pieces. Otherwise the
    // last piece takes what remains, so 7 bytes in pieces of 3 give 3, 3 and 1.
    for (std::size_t at = 0; pieceLength && at < bytes.size(); at += pieceLength)
        pieces.emplace_back(bytes.data() + at, std::min(pieceLength, bytes.size() - at));
    // Which constructor runs is known only at run time, hence the pointer. The pieces merely point
    // into bytes, which must outlive the reader and does, being the caller's.
    auto held = pieceLength ? std::make_unique<TRecordReader>(pieces)
                            : std::make_unique<TRecordReader>(bytes.data(), bytes.size());
    TRecordReader& reader = *held;
    std::vector<std::string> out;
    for (;;) {
        TRecordHeader h;
        // Running out of complete headers ends the walk without an entry, so a header cut short at
        // the end of the stream leaves no trace in the result.
        if (fromMemory ? !reader.ReadHeader(h) : !ReadRecordHeader(s.get(), h)) break;
        // The try sits inside the loop so that a failing record costs one entry and the walk
        // resumes wherever that failure left the read position.
        try {
            std::unique_ptr<TBaseRecord> r = fromMemory ? LoadRecord(reader, h) : LoadRecord(s.get(), h);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", r->Id());
            std::string line = buf;
            int n = 0;
            // Each record holds only the next CONTINUE, so the length of the chain is found by
            // following it link by link.
            for (TBaseRecord* c = r->Continue(); c; c = c->Continue()) ++n;
            if (n) line += "+" + std::to_string(n);
            if (r->Follower()) {
                std::snprintf(buf, sizeof buf, ">%04X", r->Follower()->Id());
                line += buf;
            }
            out.push_back(line);
        } catch (const EWorkbookException& e) {
            out.push_back("!" + e.Message());
        }
    }
    return out;
}

TBytes Zeros(std::size_t n) { return TBytes(n, 0); }
// Gives 1, 8, 15 and so on, wrapping past 255 (253 is followed by 4). As 7 and 256 share no
// factor, a value comes back only after 256 bytes, so a read that is off by a few bytes cannot
// match by chance.
TBytes Counting(std::size_t n) {
    TBytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = Byte(i * 7 + 1);
    return b;
}

// Expected has one entry for each record or failure in stream order. Records that were attached to
// another one appear only inside that one's entry.
struct TStreamCase {
    const char* Name;
    TBytes Stream;
    std::vector<std::string> Expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case would be printed as raw members instead of its name.
void PrintTo(const TStreamCase& c, std::ostream* os) { *os << c.Name; }

// The text includes the "!" that Walk puts before a message, so it can stand directly in an
// expected list.
const char* Invalid = "!Error reading Excel records. File invalid";

// A failure over a complete body leaves the position at the next header: in OverreadThenNextRecord
// the 6 bytes of the LABELSST are used up before it is refused, and the NUMBER after it still
// loads. EncryptedWorkbook goes on to its EOF in the same way.
std::vector<TStreamCase> StreamCases() {
    TBytes manyContinues = Rec(0x0013, {1});
    // The stream grows to 5 + 100000 * 4 = 400005 bytes. A chain this long puts the stack at risk
    // if loading or freeing it takes one nested call per record.
    for (int i = 0; i < 100000; ++i) AppendBytes(manyContinues, Rec(BiffIds::CONTINUE, {}));
    // A STRING may come straight after a FORMULA or its ARRAY and stays a record of its own, while
    // ARRAY, TABLE and SCREENTIP become followers. A misplaced one fails the record before it: in
    // NumberThenString the STRING header is used up by then and its body is empty, so nothing is
    // left and one entry stands for both. A cut body also loses the whole record, even when the
    // cut is in a CONTINUE.
    return {
        {"EmptyRecord", Concat({Rec(0x0013, {}), Rec(BiffIds::EOF_, {})}), {"0013", "000A"}},
        {"ThreeContinues",
         Concat({Rec(0x0013, {1, 2}), Rec(BiffIds::CONTINUE, {3}), Rec(BiffIds::CONTINUE, {}),
                 Rec(BiffIds::CONTINUE, {4, 5}), Rec(BiffIds::EOF_, {})}),
         {"0013+3", "000A"}},
        {"TruncatedHeaderAtTheEnd", Concat({Rec(0x0013, {1, 2}), {0x0A, 0x00}}), {"0013"}},
        {"TruncatedBody", {0x13, 0x00, 10, 0x00, 1, 2, 3}, {Invalid}},
        {"TruncatedContinueBody", Concat({Rec(0x0013, {1}), {0x3C, 0x00, 5, 0x00, 1}}), {Invalid}},
        {"OverreadThenNextRecord",
         Concat({Rec(BiffIds::LABELSST, Zeros(6)), Rec(BiffIds::NUMBER, Zeros(14))}),
         {"!Record with ID 0xFD is invalid", "0203"}},
        {"FormulaThenString",
         Concat({Rec(BiffIds::FORMULA, Zeros(22)), Rec(BiffIds::STRING, {1, 0, 0, 'x'})}),
         {"0006", "0207"}},
        {"NumberThenString", Concat({Rec(BiffIds::NUMBER, Zeros(14)), Rec(BiffIds::STRING, {})}), {Invalid}},
        {"FormulaArrayString",
         Concat({Rec(BiffIds::FORMULA, Zeros(22)), Rec(BiffIds::ARRAY, Zeros(14)),
                 Rec(BiffIds::STRING, {1, 0, 0, 'x'})}),
         {"0006>0221", "0207"}},
        {"FormulaTable", Concat({Rec(BiffIds::FORMULA, Zeros(22)), Rec(BiffIds::TABLE, Zeros(16))}), {"0006>0236"}},
        {"ArrayAfterNumber", Concat({Rec(BiffIds::NUMBER, Zeros(14)), Rec(BiffIds::ARRAY, {})}), {Invalid}},
        {"ScreenTipAfterHyperlink", Concat({Rec(BiffIds::HLINK, Zeros(32)), Rec(BiffIds::SCREENTIP, Zeros(12))}),
         {"01B8>0800"}},
        {"ScreenTipAfterNumber", Concat({Rec(BiffIds::NUMBER, Zeros(14)), Rec(BiffIds::SCREENTIP, {})}),
         {Invalid}},
        {"StringAfterAContinue",
         Concat({Rec(BiffIds::FORMULA, Zeros(22)), Rec(BiffIds::CONTINUE, {1}), Rec(BiffIds::STRING, {})}),
         {Invalid}},
        {"EncryptedWorkbook", Concat({Rec(BiffIds::FILEPASS, Zeros(6)), Rec(BiffIds::EOF_, {})}),
         {"!File is password protected", "000A"}},
        {"LongRunOfContinues", manyContinues, {"0013+100000"}},
        {"OlderWorkbookVersion", Rec(BiffIds::BOF, {0x00, 0x05, 0x05, 0x00}),
         {"!Template file is saved with an invalid Excel version"}},
    };
}

// Every case runs through each of the tests below against the same expected list, which is what
// holds the stream reader and the in-memory reader to the same behaviour.
class RecordStream : public ::testing::TestWithParam<TStreamCase> {};

}  // namespace

TEST_P(RecordStream, LoadsAsExpected) { EXPECT_EQ(Walk(GetParam().Stream), GetParam().Expected); }
TEST_P(RecordStream, LoadsTheSameFromMemory) { EXPECT_EQ(Walk(GetParam().Stream, true), GetParam().Expected); }
// Pieces that end inside headers, inside bodies, between records and past a whole record.
TEST_P(RecordStream, LoadsTheSameFromMemoryInPieces) {
    // In LongRunOfContinues the first CONTINUE header starts at byte 5, so pieces of 4 split each
    // of those headers into 3 bytes and 1. The two large lengths cut only that stream; the other
    // streams fit in a single piece.
    for (std::size_t length : {1, 3, 4, 5, 8191, 8228})
        EXPECT_EQ(Walk(GetParam().Stream, true, length), GetParam().Expected) << "pieces of " << length;
}

TEST(RecordReader, ReadsHeadersAndBodiesWithinItsBytes) {
    // The records take bytes 0 to 6 and 7 to 10, and the 2 loose bytes make 13 in all. The
    // positions checked below follow from this layout.
    const TBytes bytes = Concat({Rec(0x0013, {1, 2, 3}), Rec(0x0014, {}), {0x0A, 0x00}});
    TRecordReader reader(bytes.data(), bytes.size());
    TRecordHeader h, next;
    ASSERT_TRUE(reader.PeekHeader(h));
    EXPECT_EQ(h.Id, 0x0013);
    // Called while standing on a header: it steps over the 4 header bytes and the 3 body bytes and
    // looks at byte 7.
    ASSERT_TRUE(reader.PeekFollowingHeader(next));
    EXPECT_EQ(next.Id, 0x0014);
    ASSERT_TRUE(reader.ReadHeader(h));
    // Exactly one header has been consumed, which shows that neither of the two peeks moved the
    // position.
    EXPECT_EQ(reader.Position(), 4);
    const Byte* body = reader.ReadBody(h.Size);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body[2], 3);
    ASSERT_TRUE(reader.ReadHeader(h));
    EXPECT_EQ(h.Id, 0x0014);
    // Two bytes left: no header to look at or read, and reading one reads them.
    EXPECT_FALSE(reader.PeekHeader(h));
    EXPECT_FALSE(reader.PeekFollowingHeader(h));
    EXPECT_FALSE(reader.ReadHeader(h));
    // The failed read has moved on to 13, unlike the failed peeks. Code that wants to try again
    // after a failed ReadHeader has to seek back first.
    EXPECT_EQ(reader.Position(), Int64(bytes.size()));

    // A body longer than what is left reads the rest and gives nothing.
    reader.Seek(-2, soEnd);
    // The position was 11, so only 2 of the 3 bytes exist.
    EXPECT_EQ(reader.ReadBody(3), nullptr);
    EXPECT_EQ(reader.Position(), Int64(bytes.size()));
    // A following header cut short is none; seeking stays within the bytes.
    reader.Seek(7, soBeginning);
    // The empty record at byte 7 is complete, but its successor would start at byte 11, where only
    // 2 of the 4 header bytes are left.
    EXPECT_FALSE(reader.PeekFollowingHeader(next));
    // 7 + 100 is held at 13, and the step back of 100 from there is held at 0. Seek returns the
    // position reached, not the one asked for.
    EXPECT_EQ(reader.Seek(100, soCurrent), Int64(bytes.size()));
    EXPECT_EQ(reader.Seek(-100, soCurrent), 0);
    Byte b[8];
    EXPECT_EQ(reader.Read(b, 8), 8);
    EXPECT_EQ(b[4], 1);
    // 8 of the 13 bytes are gone, so a short count comes back; at the end the count is 0 and there
    // is no exception.
    EXPECT_EQ(reader.Read(b, 8), 5);
    EXPECT_EQ(reader.Read(b, 8), 0);
}

// Bytes in pieces read as the same bytes in one piece do, wherever the pieces end: headers,
// bodies and looks ahead across an end, reads and seeks over several ends; the bodies read
// stay as they were while the reader lives.
TEST(RecordReader, ReadsBytesInPiecesAsTheyReadInOne) {
    // The bytes come to 7 + 4 + 304 + 2 = 317. The counting body is long enough for both cuts to
    // fall inside it.
    const TBytes bytes = Concat({Rec(0x0013, {1, 2, 3}), Rec(0x0014, {}), Rec(0x0015, Counting(300)), {0x0A, 0x00}});
    for (std::size_t first = 0; first <= bytes.size(); ++first)
        for (std::size_t second = first; second <= bytes.size(); second += 7) {
            SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
            TRecordReader whole(bytes.data(), bytes.size());
            TRecordReader cut(std::vector<std::span<const Byte>>{{bytes.data(), first},
                                                                  {bytes.data() + first, second - first},
                                                                  {bytes.data() + second, bytes.size() - second}});
            ASSERT_EQ(cut.Size(), whole.Size());
            // Keeps each pointer handed out by the cut reader next to a copy of the right bytes,
            // for comparing after all the records have been read.
            std::vector<std::pair<const Byte*, TBytes>> bodies;
            for (;;) {
                // Both headers start out zeroed so that the ids can be compared even after a peek
                // that failed and filled in nothing.
                TRecordHeader a{}, b{};
                ASSERT_EQ(cut.PeekHeader(a), whole.PeekHeader(b));
                ASSERT_EQ(a.Id, b.Id);
                ASSERT_EQ(cut.PeekFollowingHeader(a), whole.PeekFollowingHeader(b));
                ASSERT_EQ(a.Id, b.Id);
                const bool more = cut.ReadHeader(a);
                ASSERT_EQ(more, whole.ReadHeader(b));
                ASSERT_EQ(cut.Position(), whole.Position());
                if (!more) break;
                const Byte* got = cut.ReadBody(a.Size);
                const Byte* want = whole.ReadBody(b.Size);
                ASSERT_EQ(got == nullptr, want == nullptr);
                // The end of the stream and a body that could not be read give null in both
                // readers; only real bodies are kept for the later check.
                if (got) bodies.emplace_back(got, TBytes(want, want + a.Size));
            }
            // By now the first body has lived through every later header and body read. A body
            // that spans pieces cannot point into the source bytes as they lie, so its storage
            // must not be reused for the next one.
            for (const auto& [at, want] : bodies) EXPECT_TRUE(std::equal(want.begin(), want.end(), at));
            for (Int64 from = 0; from <= Int64(bytes.size()); from += 5) {
                // The buffers are zeroed because a read near the end fills only part of them: from
                // byte 315 it gets 2 bytes, and the other 38 must still compare equal.
                Byte got[40] = {}, want[40] = {};
                ASSERT_EQ(cut.Seek(from, soBeginning), whole.Seek(from, soBeginning));
                ASSERT_EQ(cut.Read(got, 40), whole.Read(want, 40));
                ASSERT_TRUE(std::equal(got, got + 40, want)) << from;
                // Three bytes back from the end of the read is mostly the middle of a body, so the
                // next four bytes are taken as a header whatever they hold. Once the read has
                // reached the end only 3 bytes remain, and both readers must fail alike.
                ASSERT_EQ(cut.Seek(-3, soCurrent), whole.Seek(-3, soCurrent));
                TRecordHeader a{}, b{};
                ASSERT_EQ(cut.ReadHeader(a), whole.ReadHeader(b));
                ASSERT_EQ(a.Id, b.Id);
                ASSERT_EQ(a.Size, b.Size);
            }
            EXPECT_EQ(cut.Seek(0, soEnd), Int64(bytes.size()));
        }
}

TEST(RecordReader, CopiesTheRestOfAStream) {
    auto s = StreamOf(Concat({Rec(0x0013, {1}), Rec(0x0014, {2})}));
    s->Seek(5, soBeginning);
    TRecordReader reader(s.get());
    // Each record is 5 bytes long and the stream stands at the second one, so size and positions
    // count from where the stream stood, not from its beginning.
    EXPECT_EQ(reader.Size(), 5);
    TRecordHeader h;
    ASSERT_TRUE(reader.ReadHeader(h));
    EXPECT_EQ(h.Id, 0x0014);
    ASSERT_NE(reader.ReadBody(1), nullptr);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, RecordStream, ::testing::ValuesIn(StreamCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Bodies too short for their record's fields -----------------------------------------
namespace {
// Size is the length of a body of zeros that is complete in the stream but too short for the
// record, so it is the fields that run out and not the bytes.
struct TShortBody {
    const char* Name;
    Word Id;
    std::size_t Size;
};

void PrintTo(const TShortBody& c, std::ostream* os) { *os << c.Name; }

class ShortBody : public ::testing::TestWithParam<TShortBody> {};
}  // namespace

TEST_P(ShortBody, IsRefusedAsAnInvalidRecord) {
    const TShortBody& c = GetParam();
    try {
        auto s = StreamOf(Rec(c.Id, Zeros(c.Size)));
        Next(s.get());
        // Reached only when nothing was thrown; without it a record that loads would let the test
        // pass.
        ADD_FAILURE() << "accepted";
    } catch (const EWorkbookException& e) {
        // The message must carry the id of the record that failed, unlike the general message for
        // a broken stream.
        EXPECT_EQ(e.Message(), Format(BiffMessages::ErrWrongExcelRecord, c.Id));
    }
}

// The ragged cases are long enough for the fixed fields but end inside an entry: 11 bytes are 6
// fixed ones and 5 of a 6-byte entry, 7 bytes are 6 fixed ones and 1 of a 2-byte entry.
INSTANTIATE_TEST_SUITE_P(Records, ShortBody,
                         ::testing::Values(TShortBody{"Row", BiffIds::ROW, 10}, TShortBody{"LabelSST", BiffIds::LABELSST, 6},
                                           TShortBody{"Number", BiffIds::NUMBER, 8}, TShortBody{"RK", BiffIds::RK, 8},
                                           TShortBody{"BoolErr", BiffIds::BOOLERR, 6},
                                           TShortBody{"Blank", BiffIds::BLANK, 4},
                                           TShortBody{"Label", BiffIds::LABEL, 3},
                                           TShortBody{"MulRKShort", BiffIds::MULRK, 5},
                                           TShortBody{"MulRKRagged", BiffIds::MULRK, 11},
                                           TShortBody{"MulBlankRagged", BiffIds::MULBLANK, 7},
                                           TShortBody{"Bof", BiffIds::BOF, 2},
                                           TShortBody{"BoundSheet", BiffIds::BOUNDSHEET, 7},
                                           TShortBody{"SST", BiffIds::SST, 4}, TShortBody{"Guts", BiffIds::GUTS, 6},
                                           TShortBody{"Obj", BiffIds::OBJ, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RecordFields, AccessorsStayInsideTheBody) {
    // The records are made outside this helper, so they have to load in spite of their short
    // bodies; the error is due only when a field is asked for.
    auto expectInvalid = [](const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "read outside the body";
        } catch (const EWorkbookException& e) {
            EXPECT_NE(e.Message().find("is invalid"), std::string::npos) << e.Message();
        }
    };
    auto w1 = Make(BiffIds::WINDOW1, Zeros(4));
    // The cast is unchecked and relies on Make choosing the class from the id.
    expectInvalid([&] { static_cast<TWindow1Record&>(*w1).GetActiveSheet(); });
    auto dim = Make(BiffIds::DIMENSIONS, Zeros(4));
    expectInvalid([&] { static_cast<TDimensionsRecord&>(*dim).Dim(); });
    auto setup = Make(BiffIds::SETUP, Zeros(20));
    expectInvalid([&] { static_cast<TSetupRecord&>(*setup).GetValue(); });
    expectInvalid([&] { static_cast<TSetupRecord&>(*setup).GetFooterMargin(); });
    auto scl = Make(BiffIds::SCL, Zeros(2));
    expectInvalid([&] { static_cast<TSCLRecord&>(*scl).GetZoom(); });
    auto margin = Make(0x0026, Zeros(4));
    expectInvalid([&] { static_cast<TMarginRecord&>(*margin).GetValue(); });

    // A chart sheet's window record is 10 bytes: no zoom field to read or write.
    auto w2 = Make(BiffIds::WINDOW2, Zeros(10));
    auto& window = static_cast<TWindow2Record&>(*w2);
    // A missing zoom field reads as 100 instead of throwing, unlike the fields above.
    EXPECT_EQ(window.GetSheetZoom(), 100);
    window.SetSheetZoom(50);
    // Setting the zoom must not lengthen the body to make room for the field.
    EXPECT_EQ(w2->DataSize(), 10);

    // Strings whose count runs past the body.
    auto label = Make(BiffIds::LABEL, {0, 0, 0, 0, 0, 0, 50, 0, 0, 'a', 'b'});
    // The count says 50 characters and 2 follow. Loading accepts this, so callers must expect the
    // exception when they take the value.
    EXPECT_THROW(static_cast<TCellRecord&>(*label).GetValue(), EWorkbookException);
    auto header = Make(BiffIds::HEADER, {9, 0, 0, 'a'});
    EXPECT_THROW(static_cast<TPageHeaderFooterRecord&>(*header).GetText(), EWorkbookException);
}

// ---- Reading bytes across CONTINUE records -----------------------------------------------
namespace {
// The first body belongs to the head record and the others to its CONTINUE records. Pos is an
// offset in the head; EndRecord counts links from the head, and EndPos is an offset in the record
// reached.
struct TReadMemCase {
    const char* Name;
    std::vector<TBytes> Bodies;
    std::size_t Pos, Count;
    TBytes Expected;     // empty with Fails
    std::size_t EndRecord, EndPos;
    bool Fails = false;
};
void PrintTo(const TReadMemCase& c, std::ostream* os) { *os << c.Name; }
class ReadMemCase : public ::testing::TestWithParam<TReadMemCase> {};
}  // namespace

TEST_P(ReadMemCase, ReadsAcrossTheChain) {
    const TReadMemCase& c = GetParam();
    auto head = Chain(c.Bodies);
    // ReadMem moves r and pos along the chain, so head stays separate to keep the records alive
    // and to count from afterwards.
    const TBaseRecord* r = head.get();
    std::size_t pos = c.Pos;
    TBytes got(c.Count);
    if (c.Fails) {
        try {
            ReadMem(r, pos, c.Count, got.data());
            ADD_FAILURE() << "no error";
        } catch (const EWorkbookException& e) {
            EXPECT_EQ(e.Message(), "Error reading record");
        }
        return;
    }
    // In ValueStraddlingAContinue two bytes come from offset 1 of the head and two from the next
    // record, leaving r at record 1 and pos at 2. A start exactly at the end of a body moves on to
    // the next record, while one beyond it is an error.
    ReadMem(r, pos, c.Count, got.data());
    EXPECT_EQ(got, c.Expected);
    std::size_t index = 0;
    for (const TBaseRecord* x = head.get(); x != r; x = x->Continue()) ++index;
    EXPECT_EQ(index, c.EndRecord);
    EXPECT_EQ(pos, c.EndPos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMemCase,
    ::testing::Values(
        TReadMemCase{"InsideTheBody", {{1, 2, 3, 4}}, 1, 2, {2, 3}, 0, 3},
        TReadMemCase{"ValueStraddlingAContinue", {{0, 0x11, 0x22}, {0x33, 0x44, 9}}, 1, 4, {0x11, 0x22, 0x33, 0x44}, 1, 2},
        TReadMemCase{"StartingAtTheEndOfTheBody", {{1, 2}, {3, 4}}, 2, 1, {3}, 1, 1},
        TReadMemCase{"OverEmptyContinues", {{1}, {}, {}, {2, 3}}, 0, 3, {1, 2, 3}, 3, 2},
        TReadMemCase{"PastTheChain", {{1, 2}, {3}}, 0, 4, {}, 0, 0, true},
        TReadMemCase{"PositionBeyondTheBody", {{1, 2}}, 3, 1, {}, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Saving -----------------------------------------------------------------------------
TEST(RecordSaving, WritesRecordsAsHeld) {
    // An empty record writes only its header.
    auto empty = Make(0x0013, {});
    // The id comes first with its low byte leading, then the size of 0.
    EXPECT_EQ(Saved(*empty), (TBytes{0x13, 0, 0, 0}));
    EXPECT_EQ(empty->TotalSize(), 4);

    // A record and its three CONTINUE records are written in stream order.
    const TBytes stream = Concat({Rec(0x0013, {1, 2}), Rec(BiffIds::CONTINUE, {3}), Rec(BiffIds::CONTINUE, {}),
                                  Rec(BiffIds::CONTINUE, {4, 5})});
    auto s = StreamOf(stream);
    auto r = Next(s.get());
    EXPECT_EQ(Saved(*r), stream);
    // Four headers of 4 bytes and 2 + 1 + 0 + 2 bytes of data make 21; without the headers 5
    // remain.
    EXPECT_EQ(r->TotalSize(), Int64(stream.size()));
    EXPECT_EQ(r->TotalSizeNoHeaders(), 5);

    // A deep copy is the same record, CONTINUE chain and follower included.
    TBytes formula = Zeros(22);
    // With a zero here the saved bytes would differ from the input even if nothing else went
    // wrong.
    formula[14] = 2;  // calculate on open, which a loaded formula always gets
    const TBytes withArray = Concat({Rec(BiffIds::FORMULA, formula), Rec(BiffIds::ARRAY, Zeros(14)),
                                     Rec(BiffIds::CONTINUE, {8})});
    // The stream is a temporary that is gone after this statement, so the record has to own its
    // bytes. The CONTINUE here belongs to the ARRAY, which tests a chain below a follower.
    auto f = Next(StreamOf(withArray).get());
    EXPECT_EQ(Saved(*f), withArray);
    EXPECT_EQ(Saved(*f->CopyTo()), withArray);

    // Index and cache records and a formula's cached string are dropped.
    for (Word id : {BiffIds::EXTSST, BiffIds::INDEX, BiffIds::DBCELL, Word(0x01C1), BiffIds::STRING}) {
        auto x = Make(id, {0, 0, 0});
        EXPECT_TRUE(Saved(*x).empty()) << id;
        // The size has to agree with what is written, or totals added up from it would be too
        // large.
        EXPECT_EQ(x->TotalSize(), 0) << id;
    }
    // A record of an unknown kind comes back byte for byte.
    const TBytes unknown = Rec(0x0013, {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(Saved(*Next(StreamOf(unknown).get())), unknown);
}

TEST(RecordSaving, SecondContinueOnOneRecordIsRefused) {
    auto r = Make(0x0013, {1});
    // The first one takes the record's only place; a longer chain grows by adding to the last
    // CONTINUE.
    r->AddContinue(std::make_unique<TContinueRecord>(BiffIds::CONTINUE, TBytes{2}));
    try {
        r->AddContinue(std::make_unique<TContinueRecord>(BiffIds::CONTINUE, TBytes{3}));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Trying to add more than one CONTINUE record to the same record");
    }
}

TEST(RecordSaving, ShortWriteIsAnError) {
    // A stream that takes nothing: every write comes back short.
    class TFullStream : public TStream {
    public:
        Int64 Read(void*, Int64) override { return 0; }
        // Returning 0 for a non-empty write reports failure through the count alone, so the saving
        // code has to compare counts to notice it.
        Int64 Write(const void*, Int64) override { return 0; }
        Int64 Seek(Int64, TSeekOrigin) override { return 0; }
    } full;
    auto r = Make(0x0013, {1, 2});
    try {
        r->SaveToStream(&full);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Error writing output file");
    }
}
