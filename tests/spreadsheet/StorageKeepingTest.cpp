// The compound document as the engine uses it (a current storage, streams as byte streams,
// commits every 1 MiB, documents in memory) and the keeping of a workbook file's other
// streams and storages, checked with olefile.
#include <gtest/gtest.h>

#include "../storage/StorageTestUtil.h"
#include "BiffTestUtil.h"
#include "spreadsheet/BiffBaseTemplateStore.h"

using namespace bifftest;

namespace {
void WriteStream(TOle2Storage& doc, const WideString& name, const TBytes& bytes) {
    TOle2Stream s(&doc, name);
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), Int64(bytes.size()));
}

// A workbook-like tree: summary streams, a macro storage with a sub-storage (holding its own
// "Workbook" stream), an empty stream, an empty storage and the top-level "Workbook".
void WriteSampleTree(TOle2Storage& doc) {
    WriteStream(doc, u"\x05SummaryInformation", stgtest::Pattern(100, 1));
    WriteStream(doc, u"\x05DocumentSummaryInformation", stgtest::Pattern(50, 2));
    doc.CdDown(u"_VBA_PROJECT_CUR");
    doc.CdDown(u"VBA");
    WriteStream(doc, u"dir", stgtest::Pattern(30, 3));
    WriteStream(doc, u"Module1", stgtest::Pattern(5000, 4));
    WriteStream(doc, u"Workbook", stgtest::Pattern(20, 5));
    doc.CdUp();
    WriteStream(doc, u"PROJECT", stgtest::Pattern(10, 6));
    doc.CdUp();
    WriteStream(doc, u"EmptyStream", {});
    doc.CdDown(u"EmptyStorage");
    doc.CdUp();
    WriteStream(doc, u"\u0E01\u0E02", stgtest::Pattern(7, 8));  // not in CP949
    WriteStream(doc, u"Workbook", stgtest::Pattern(9000, 7));
}
}  // namespace

TEST(Ole2Storage, AFileThatIsNoCompoundDocumentIsNamed) {
    TTempDir tmp;
    const std::string file = tmp.File("plain.xls");
    zvtest::WriteFileBytes(file, std::string("a,b\n"));
    try {
        TOle2Storage doc(file, Ole2_Read);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "The file \"" + file + "\" is invalid");
    }
}

TEST(Ole2Storage, ReadsAWorkbookFile) {
    TOle2Storage doc(Fixture("lo_csv.xls"), Ole2_Read);
    DOzOleDirInfoArray list;
    doc.GetDirectories(list);
    bool workbook = false;
    for (const DOzOleDirInfo& e : list)
        if (e.Name == u"Workbook" && e.DirType == 2 && e.Size > 0) workbook = true;
    EXPECT_TRUE(workbook);
    TOle2Stream s(&doc, u"Workbook");
    Byte b[4];
    EXPECT_EQ(s.Read(b, 0), 0);
    EXPECT_EQ(s.Read(b, 4), 4);
    EXPECT_EQ(le::Load16(b), BiffIds::BOF);
    EXPECT_THROW(TOle2Stream(&doc, u"Missing"), EStorageError);
    EXPECT_THROW(doc.CdDown(u"Missing"), EStorageError);
}

TEST(Ole2Storage, CommitsEachTimeOneMebibyteIsPassed) {
    TTempDir tmp;
    const std::string file = tmp.File("big.xls");
    const TBytes three = stgtest::Pattern(3 * 1048576, 9);
    TOle2Storage doc(file, Ole2_Write);
    {
        TOle2Stream s(&doc, u"Workbook");
        s.WriteBuffer(three.data(), Int64(three.size()));
        // One commit for the 3 MiB write: the file holds them, and 2 MiB stay counted.
        EXPECT_EQ(doc.WrittenBytes(), 2 * 1048576);
        EXPECT_GT(std::filesystem::file_size(file), three.size());
        Byte one = 1;
        s.WriteBuffer(&one, 1);  // passes 1 MiB again: commits, and 1 MiB + 1 stays counted
        EXPECT_EQ(doc.WrittenBytes(), 1048576 + 1);
    }
    doc.Close();
    stgtest::TDumped d = stgtest::OlefileDump(file, tmp.File("dump"));
    EXPECT_EQ(d.Streams["Workbook"].size(), three.size() + 1);

    // Writes that add up to exactly 1 MiB commit not at all.
    const std::string quiet = tmp.File("quiet.xls");
    TOle2Storage q(quiet, Ole2_Write);
    {
        TOle2Stream s(&q, u"Workbook");
        const TBytes half = stgtest::Pattern(524288, 10);
        s.WriteBuffer(half.data(), Int64(half.size()));
        s.WriteBuffer(half.data(), Int64(half.size()));
    }
    EXPECT_EQ(q.WrittenBytes(), 1048576);
    EXPECT_EQ(std::filesystem::file_size(quiet), 0u);
    q.Close();
    EXPECT_GT(std::filesystem::file_size(quiet), 1048576u);
}

TEST(Ole2Storage, DocumentInMemoryGoesToItsByteStream) {
    TMemoryStream target;
    {
        TOle2Storage doc("", Ole2_Write, &target);
        WriteSampleTree(doc);
        doc.Close();
    }
    ASSERT_GT(target.Size(), 0);
    target.Seek(0, soBeginning);
    TOle2Storage back("", Ole2_Read, &target);
    EXPECT_EQ(target.Position(), target.Size());  // the whole stream was copied
    TOle2Stream wb(&back, u"Workbook");
    TBytes bytes(std::size_t(wb.Size()));
    wb.ReadBuffer(bytes.data(), Int64(bytes.size()));
    EXPECT_EQ(bytes, stgtest::Pattern(9000, 7));
    back.CdDown(u"_VBA_PROJECT_CUR");
    back.CdDown(u"VBA");
    EXPECT_EQ(TOle2Stream(&back, u"Module1").Size(), 5000);
    back.CdUp();
    back.CdUp();
    DOzOleDirInfoArray root;
    back.GetDirectories(root);
    EXPECT_EQ(root.size(), 7u);  // back at the root
}

TEST(StorageKeeping, KeepsEverythingButTheWorkbookAndWritesItBack) {
    TTempDir tmp;
    const std::string source = tmp.File("source.xls");
    {
        TOle2Storage doc(source, Ole2_Write);
        WriteSampleTree(doc);
        doc.Close();
    }
    TBiffStorageList kept;
    {
        TOle2Storage doc(source, Ole2_Read);
        kept.LoadStorage(&doc, false);
    }
    EXPECT_THROW(kept.GetStream(u"Workbook"), EWorkbookException);
    EXPECT_EQ(kept.GetStream(u"\x05SummaryInformation")->Size(), 100);
    try {
        kept.GetStream(u"\x05summaryinformation");
        ADD_FAILURE() << "names differ in letter case";
    } catch (const EWorkbookException& e) {
        EXPECT_NE(e.Message().find("Can't open Stream"), std::string::npos);
    }

    const std::string saved = tmp.File("saved.xls");
    kept.SaveAs(saved);
    stgtest::TDumped original = stgtest::OlefileDump(source, tmp.File("d1"));
    stgtest::TDumped written = stgtest::OlefileDump(saved, tmp.File("d2"));
    // Everything comes back but the top-level "Workbook" (the workbook writes that itself),
    // the empty stream and the empty storage.
    original.Streams.erase("Workbook");
    original.Streams.erase("EmptyStream");
    EXPECT_EQ(written.Streams.size(), original.Streams.size());
    for (const auto& [path, bytes] : original.Streams) {
        ASSERT_TRUE(written.Streams.count(path)) << path;
        EXPECT_TRUE(written.Streams[path] == bytes) << path;
    }
    EXPECT_TRUE(written.Streams.count("_VBA_PROJECT_CUR/VBA/Workbook"));
    for (const std::string& s : written.Storages) EXPECT_NE(s, "EmptyStorage");
}

TEST(StorageKeeping, KeepsWhatLibreOfficeWrote) {
    TTempDir tmp;
    TBiffStorageList all;
    all.LoadFrom(Fixture("lo_rows.xls"));
    stgtest::TDumped lo = stgtest::OlefileDump(Fixture("lo_rows.xls"), tmp.File("lo"));
    ASSERT_EQ(all.Count(), int(lo.Streams.size()));
    for (int i = 0; i < all.Count(); ++i) {
        TBiffStorage* s = all.Items(i);
        const std::string path = Utf8(s->DocName);
        ASSERT_TRUE(lo.Streams.count(path)) << path;
        EXPECT_TRUE(TBytes(s->Data->Bytes()) == lo.Streams[path]) << path;
    }
}

TEST(StorageKeeping, SerialisedFormRoundTripsAndIsReadWithChecks) {
    TMemoryStream doc;
    {
        TOle2Storage d("", Ole2_Write, &doc);
        WriteSampleTree(d);
        d.Close();
    }
    doc.Seek(0, soBeginning);
    TBiffStorageList kept;
    {
        TOle2Storage d("", Ole2_Read, &doc);
        kept.LoadStorage(&d, true);
    }
    TMemoryStream data;
    kept.WriteData(&data);
    data.Seek(0, soBeginning);
    TBiffStorageList back;
    back.ReadData(&data);
    TMemoryStream again;
    back.WriteData(&again);
    EXPECT_EQ(again.Bytes(), data.Bytes());
    ASSERT_EQ(back.Count(), kept.Count());
    EXPECT_EQ(back.Items(2)->Name, kept.Items(2)->Name);

    // Cut short anywhere, reading fails instead of leaving bytes unread.
    const TBytes& full = data.Bytes();
    for (std::size_t cut : {std::size_t(3), std::size_t(20), full.size() / 2, full.size() - 1}) {
        TMemoryStream part;
        part.WriteBuffer(full.data(), Int64(cut));
        part.Seek(0, soBeginning);
        TBiffStorageList l;
        EXPECT_THROW(l.ReadData(&part), EReadError) << cut;
    }
    // A length larger than the data is refused before anything is sized.
    TBytes lying = {1, 0, 0, 0, 1, 0, 0, 0, 'x', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0};
    TMemoryStream l2;
    l2.WriteBuffer(lying.data(), Int64(lying.size()));
    l2.Seek(0, soBeginning);
    TBiffStorageList l;
    EXPECT_THROW(l.ReadData(&l2), EReadError);
}
