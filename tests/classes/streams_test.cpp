// Streams: short reads, seeking past the end, file errors, 64-bit offsets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "TempFolder.h"
#include "platform/classes/Classes.h"

namespace {

// Tests memory, string, file and resource streams at their edges: short reads, seeks outside the
// data, open modes, failures and large offsets. StreamKinds runs the shared cases on three kinds
// of stream made by Make, and the later tests cover what differs between them. ReadAllFrom fetches
// the whole content for comparison; it moves the position, so a test that needs a certain place
// must set it again afterwards. Read and Write report a shortfall by their count, while ReadBuffer
// and WriteBuffer raise.
AnsiString ReadAllFrom(TStream& s) {
    AnsiString r(std::size_t(s.Size()), '\0');
    s.SetPosition(0);
    s.ReadBuffer(r.data(), Int64(r.size()));
    return r;
}

}  // namespace

// The same edge cases for every in-memory and on-disk stream.
class StreamKinds : public TempFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::unique_ptr<TStream> Make() {
        // Held as an AnsiString so that == compares the text and not two pointers.
        AnsiString kind = GetParam();
        if (kind == "memory") return std::make_unique<TMemoryStream>();
        if (kind == "string") return std::make_unique<TStringStream>();
        return std::make_unique<TFileStream>("s.bin", fmCreate);
    }
};

TEST_P(StreamKinds, ReadPastEndIsShortAndReadBufferRaises) {
    auto s = Make();
    s->WriteBuffer("abcdef", 6);
    s->SetPosition(4);
    char buf[8] = {};
    // Two of the six bytes lie after position 4, so a request for 8 returns 2; the next one, at
    // the end, returns 0.
    EXPECT_EQ(s->Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s->Read(buf, 8), 0);
    s->SetPosition(3);
    try {
        // Three bytes are left from position 3, one fewer than asked for.
        s->ReadBuffer(buf, 4);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    s->SetPosition(0);
    EXPECT_NO_THROW(s->ReadBuffer(buf, 6));
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(s->Size(), 6);
}

TEST_P(StreamKinds, SeekAndCopy) {
    auto s = Make();
    s->WriteBuffer("0123456789", 10);
    // Offsets from the end are negative to go back: 10 - 3 = 7, then one step on gives 8.
    EXPECT_EQ(s->Seek(-3, soEnd), 7);
    EXPECT_EQ(s->Seek(1, soCurrent), 8);
    s->SetPosition(2);
    s->WriteBuffer("xy", 2);  // overwrites in the middle
    EXPECT_EQ(ReadAllFrom(*s), "01xy456789");
    s->SetSize(4);
    EXPECT_EQ(s->Size(), 4);
    EXPECT_EQ(ReadAllFrom(*s), "01xy");

    TMemoryStream dest;
    s->SetPosition(3);
    // The source stands at 3, yet four bytes arrive: a count of 0 rewinds it first.
    EXPECT_EQ(dest.CopyFrom(s.get(), 0), 4);  // 0: all of it, from the start
    EXPECT_EQ(ReadAllFrom(dest), "01xy");
    s->SetPosition(1);
    dest.Clear();
    // A count other than 0 copies from the current position, here bytes 1 and 2.
    EXPECT_EQ(dest.CopyFrom(s.get(), 2), 2);
    EXPECT_EQ(ReadAllFrom(dest), "1x");
    s->SetPosition(3);
    // One byte is left after position 3, and five are asked for. The copy raises instead of ending
    // short.
    EXPECT_THROW(dest.CopyFrom(s.get(), 5), EReadError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamKinds, ::testing::Values("memory", "string", "file"));

TEST(MemoryStream, SeekBeyondEndThenWriteLeavesZeros) {
    TMemoryStream m;
    m.WriteBuffer("ab", 2);
    // Seeking past the end does not grow the stream. The write at 5 does: bytes 2 to 4 become
    // zeros and the size 6.
    EXPECT_EQ(m.Seek(5, soBeginning), 5);
    EXPECT_EQ(m.Size(), 2);
    char buf[1];
    EXPECT_EQ(m.Read(buf, 1), 0);
    m.WriteBuffer("z", 1);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(ReadAllFrom(m), AnsiString("ab\0\0\0z", 6));
    m.Seek(-10, soCurrent);  // before the start: reads and writes do nothing
    EXPECT_EQ(m.Read(buf, 1), 0);
    EXPECT_EQ(m.Write("q", 1), 0);
    std::string big(100000, 'x');
    // The position is negative after the seek above, so without this reset the writes would do
    // nothing.
    m.SetPosition(0);
    for (int i = 0; i < 10; ++i) m.WriteBuffer(big.data(), Int64(big.size()));
    // The first block covers the six old bytes, so the size is exactly 10 times 100000.
    EXPECT_EQ(m.Size(), 1000000);
}

TEST(MemoryStream, WriteAtAPositionNearTheTopOfTheRangeFails) {
    TMemoryStream m;
    m.WriteBuffer("ab", 2);
    // Position plus 4 would pass the top of Int64 from both places. The write must see this before
    // adding, report 0 and leave the size at 2.
    for (Int64 at : {INT64_MAX, INT64_MAX - 1}) {
        m.Seek(at, soBeginning);
        EXPECT_EQ(m.Write("wxyz", 4), 0) << at;
        EXPECT_THROW(m.WriteBuffer("wxyz", 4), EWriteError) << at;
    }
    EXPECT_EQ(m.Size(), 2);
}

TEST(StringStream, PositionStaysInsideTheText) {
    TStringStream s("hello");
    // Unlike a memory stream, a string stream clamps the position: 10 becomes 5, the length of the
    // text, and 5 - 10 becomes 0.
    EXPECT_EQ(s.Seek(10, soBeginning), 5);
    EXPECT_EQ(s.Seek(-10, soCurrent), 0);
    s.WriteString("J");
    EXPECT_EQ(s.DataString(), "Jello");
    // Writing "J" moved the position to 1, so the read starts at the second letter.
    EXPECT_EQ(s.ReadString(2), "el");
    s.Seek(0, soEnd);
    s.WriteString(" 학교");
    EXPECT_EQ(s.DataString(), "Jello 학교");
    EXPECT_EQ(s.ReadString(10), "");
}

class FileStreamTest : public TempFolderTest {};

TEST_F(FileStreamTest, CreateTruncatesAndOpenModes) {
    WriteFile("data.bin", "old contents");
    {
        TFileStream f("DATA.BIN", fmCreate);  // the existing file, whatever its case
        f.WriteBuffer("new", 3);
    }
    EXPECT_EQ(ReadFile("data.bin"), "new");
    // A single entry shows that DATA.BIN reused data.bin instead of adding a second file.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"data.bin"}));
    {
        TFileStream f(".\\data.bin", fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.Size(), 3);
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    {
        TFileStream f("data.bin", fmOpenReadWrite);
        // fmOpenReadWrite keeps the content, and writing starts at the front; without this seek
        // "er" would replace "ne".
        f.Seek(0, soEnd);
        f.WriteBuffer("er", 2);
    }
    EXPECT_EQ(ReadFile("data.bin"), "newer");
    {
        TFileStream f("data.bin", fmOpenWrite);
        char c;
        // Reading from a stream opened for writing gives 0 bytes and does not raise, while writing
        // to one opened for reading raises above.
        EXPECT_EQ(f.Read(&c, 1), 0);
    }
}

TEST_F(FileStreamTest, ErrorsNameTheFileAndTheReason) {
    // create selects both the wording and the exception type. The folder "." needs a check beyond
    // the open itself, since POSIX lets a folder be opened for reading.
    struct Case {
        const char* name;
        Word mode;
        bool create;
        int err;
    } const cases[] = {
        {"missing.bin", fmOpenRead, false, ENOENT},
        {"nofolder\\x.bin", fmCreate, true, ENOENT},
        {".", fmOpenRead, false, EISDIR},
    };
    for (const Case& c : cases) {
        // The message carries the expanded path, not the name as passed in, followed by the
        // system's text for the error.
        AnsiString expected = Format(c.create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s",
                                     ExpandFileName(c.name), SysErrorMessage(c.err));
        try {
            TFileStream f(c.name, c.mode);
            ADD_FAILURE() << c.name << " opened";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(c.create) << c.name;
            EXPECT_EQ(e.Message(), expected);
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.create) << c.name;
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // Makes sure the expanded path really contains the file name, as the comparisons above use the
    // same function on both sides.
    EXPECT_NE(ExpandFileName("missing.bin").find("missing.bin"), AnsiString::npos);
}

TEST_F(FileStreamTest, OffsetsBeyondFourGigabytes) {
    // 5368709127, more than 32 bits can hold; cut to 32 bits it would be 1073741831. Int64(5)
    // comes first so that the whole product is computed in 64 bits.
    const Int64 far = Int64(5) * 1024 * 1024 * 1024 + 7;
    {
        TFileStream f("sparse.bin", fmCreate);
        EXPECT_EQ(f.Seek(far, soBeginning), far);
        // One byte after a long gap: where the file system supports sparse files, this takes
        // little disk space.
        f.WriteBuffer("!", 1);
        EXPECT_EQ(f.Size(), far + 1);
        EXPECT_EQ(f.Position(), far + 1);
    }
    TFileStream f("sparse.bin", fmOpenRead);
    f.SetPosition(far);
    char c = 0;
    f.ReadBuffer(&c, 1);
    EXPECT_EQ(c, '!');
}

TEST_F(FileStreamTest, MemoryStreamFilesRoundTrip) {
    TMemoryStream m;
    m.WriteBuffer("\x00\x01학교\xff", 7);
    m.SaveToFile("m.bin");
    TMemoryStream back;
    back.LoadFromFile("m.bin");
    EXPECT_EQ(back.Bytes(), m.Bytes());
    // Loading leaves the position at the start, ready to read.
    EXPECT_EQ(back.Position(), 0);
    EXPECT_THROW(back.LoadFromFile("none.bin"), EFOpenError);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"m.bin"}));  // no temporary file left
}

TEST(ResourceStream, ByNameAndByNumber) {
    RegisterResource("#301", RT_RCDATA, {1, 2, 3});
    RegisterResource("Logo", RT_RCDATA, {9});
    // Names match whatever their case, but as a whole: Logo2 does not find Logo. The bitmap check
    // in the loop shows that the type is part of the key.
    const struct { const char* name; bool found; Int64 size; } cases[] = {
        {"#301", true, 3}, {"LOGO", true, 1}, {"logo", true, 1}, {"#302", false, 0}, {"Logo2", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindResource(c.name, RT_RCDATA), c.found) << c.name;
        EXPECT_FALSE(FindResource(c.name, RT_BITMAP)) << c.name;
        if (c.found) EXPECT_EQ(TResourceStream(c.name, RT_RCDATA).Size(), c.size) << c.name;
        else EXPECT_THROW(TResourceStream(c.name, RT_RCDATA), EResNotFound) << c.name;
    }
    // The number 301 finds the resource registered under the text "#301".
    TResourceStream byNumber(301, RT_RCDATA);
    Byte b[3] = {};
    EXPECT_EQ(byNumber.Read(b, 3), 3);
    EXPECT_EQ(b[2], 3);
    EXPECT_THROW(TResourceStream(302, RT_RCDATA), EResNotFound);
}

// Bytes registered in place read as registered ones do, and either kind registered again
// under the name replaces the other.
TEST(ResourceStream, InPlaceBytesReadAndAreReplacedAsOwnedOnes) {
    // Static storage lets the bytes outlast the test body, as they are registered in place.
    static const Byte table[] = {'B', 'M', 7, 8};
    auto read = [](const char* name) {
        TResourceStream s(name, RT_BITMAP);
        std::vector<Byte> bytes(std::size_t(s.Size()));
        s.ReadBuffer(bytes.data(), s.Size());
        return bytes;
    };
    RegisterStaticResource("InPlace", RT_BITMAP, table, sizeof table);
    EXPECT_TRUE(FindResource("inplace", RT_BITMAP));
    EXPECT_EQ(read("INPLACE"), (std::vector<Byte>{'B', 'M', 7, 8}));
    RegisterResource("InPlace", RT_BITMAP, {1, 2});
    EXPECT_EQ(read("InPlace"), (std::vector<Byte>{1, 2}));
    // Starts inside the table: from offset 2 for 2 bytes, which gives 7 and 8.
    RegisterStaticResource("InPlace", RT_BITMAP, table + 2, 2);
    EXPECT_EQ(read("InPlace"), (std::vector<Byte>{7, 8}));
    // A null pointer with size 0 registers an empty resource, which opens with size 0 instead of
    // raising EResNotFound.
    RegisterStaticResource("Empty", RT_BITMAP, nullptr, 0);
    EXPECT_EQ(TResourceStream("Empty", RT_BITMAP).Size(), 0);
}
