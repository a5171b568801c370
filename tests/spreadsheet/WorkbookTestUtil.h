#pragma once
// Helpers of the workbook-model tests: opening a workbook file, saving the model with its
// computed sizes checked against the bytes written, and writing a file back.
#include <gtest/gtest.h>

#include <cstdio>

#include "BiffTestUtil.h"
#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/WOLE2Stream.h"

namespace bifftest {

inline std::string XlrdFull(const std::string& file) {
    const zvtest::TRun r =
        zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_full.py '" + file + "' 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    return r.Output;
}

// The file's other streams and its workbook stream.
struct TOpened {
    TBiffStorageList Others;
    TMemoryStream Workbook;
};

inline void Open(const std::string& file, TOpened& o) {
    TOle2Storage doc(file, Ole2_Read);
    o.Others.LoadStorage(&doc, false);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    std::vector<Byte> b(std::size_t(ws.Size()));
    if (!b.empty()) ws.ReadBuffer(b.data(), Int64(b.size()));
    o.Workbook.WriteBuffer(b.data(), Int64(b.size()));
    o.Workbook.Seek(0, soBeginning);
}

// Positions of the top-level BOF records of a workbook stream (embedded charts skipped).
inline std::vector<Int64> SectionStarts(const TBytes& bytes) {
    std::vector<Int64> at;
    std::size_t pos = 0;
    int depth = 0;
    while (pos + 4 <= bytes.size()) {
        const Word id = Word(bytes[pos] | bytes[pos + 1] << 8);
        const Word size = Word(bytes[pos + 2] | bytes[pos + 3] << 8);
        if (id == BiffIds::BOF) {
            if (depth == 0) at.push_back(Int64(pos));
            ++depth;
        } else if (id == BiffIds::EOF_) {
            --depth;
        }
        pos += 4 + size;
    }
    return at;
}

// Saves the model and checks that every computed size is what was written.
inline TBytes SaveChecked(TWorkbook& wb) {
    const Int64 predicted = wb.TotalSize();
    TMemoryStream out;
    wb.SaveToStream(&out);
    TBytes bytes = out.Bytes();
    EXPECT_EQ(predicted, Int64(bytes.size()));
    const std::vector<Int64> starts = SectionStarts(bytes);
    EXPECT_EQ(starts.size(), std::size_t(wb.SheetCount() + 1));
    if (starts.size() != std::size_t(wb.SheetCount() + 1)) return bytes;
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(wb.Globals().TotalSize(), starts.size() > 1 ? starts[1] : Int64(bytes.size()));
    for (int i = 0; i < wb.SheetCount(); ++i) {
        const Int64 end = i + 2 < int(starts.size()) ? starts[i + 2] : Int64(bytes.size());
        EXPECT_EQ(wb.Sheets().GetItems(i)->TotalSize(), end - starts[i + 1]) << "sheet " << i;
    }
    return bytes;
}

// Reads the BOUNDSHEET offsets of a saved stream.
inline std::vector<Int64> DirectoryOffsets(const TBytes& bytes) {
    std::vector<Int64> v;
    std::size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        const Word id = Word(bytes[pos] | bytes[pos + 1] << 8);
        const Word size = Word(bytes[pos + 2] | bytes[pos + 3] << 8);
        if (id == BiffIds::BOUNDSHEET) v.push_back(Int64(le::Load32(&bytes[pos + 4])));
        if (id == BiffIds::EOF_) break;
        pos += 4 + size;
    }
    return v;
}

inline void WriteFile(const std::string& path, const TBiffStorageList& others, const TBytes& workbook) {
    TOle2Storage doc(path, Ole2_Write);
    for (int i = 0; i < others.Count(); ++i) others.Items(i)->SaveToDoc(&doc);
    {
        TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
        ws.WriteBuffer(workbook.data(), Int64(workbook.size()));
    }
    doc.Close();
}

// Loads the file and writes the model back into a file of its own, with the file's other
// streams.
inline TBytes LoadAndSave(const std::string& file, const std::string& saved) {
    TOpened o;
    Open(file, o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    TBytes bytes = SaveChecked(wb);
    WriteFile(saved, o.Others, bytes);
    return bytes;
}

inline std::string ReadAll(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}


// Hands the file object one workbook stream, whatever name it is asked for.
class TOneWorkbookStore : public TBiffBaseTemplateStore {
public:
    explicit TOneWorkbookStore(const TBytes& workbook) : TBiffBaseTemplateStore(nullptr) {
        auto* s = new TBiffStorage();
        s->Name = "Workbook";
        s->Data = std::make_unique<TMemoryStream>();
        s->Data->WriteBuffer(workbook.data(), Int64(workbook.size()));
        list_.Add(s);
    }
    TBiffStorageList* GetStorages(const AnsiString&) override { return &list_; }
    bool IsUpToDate() override { return true; }
    void Refresh() override {}

private:
    TBiffStorageList list_;
};

// A workbook whose only sheet is a chart.
inline TBytes ChartOnlyWorkbook() {
    TBytes bof5, bof20, window1(18, 0), bound;
    for (TBytes* b : {&bof5, &bof20}) {
        Append16(*b, 0x0600);
        Append16(*b, b == &bof5 ? 0x0005 : 0x0020);
        b->resize(16, 0);
    }
    window1[14] = 1;
    Append32(bound, 0);
    Append16(bound, 0x0200);
    for (Byte c : TBytes{5, 0, 'C', 'h', 'a', 'r', 't'}) bound.push_back(c);
    return Concat({Rec(BiffIds::BOF, bof5), Rec(BiffIds::WINDOW1, window1), Rec(BiffIds::BOUNDSHEET, bound),
                   Rec(BiffIds::EOF_, {}), Rec(BiffIds::BOF, bof20), Rec(BiffIds::EOF_, {})});
}

}  // namespace bifftest
