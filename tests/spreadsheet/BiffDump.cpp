// Reads a whole workbook file through the record layer into the facts that xlrd_dump.py
// prints, so the two readings can be compared.
#include <algorithm>
#include <cstring>
#include <map>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffRangeRecords.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/WOLE2Stream.h"

namespace bifftest {

// Runs the script and returns its output lines sorted, so they can be compared with LayerDump's.
// The command sends its error output into the same text, so after a failure errors holds the
// script's messages; after success it is left as it was.
std::vector<std::string> XlrdDump(const std::string& file, std::string& errors, bool plain, bool runs) {
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_dump.py '" +
                                              file + "'" + (plain ? " --plain" : "") + (runs ? " --runs" : "") +
                                              " 2>&1");
    if (r.Status != 0) errors = r.Output;
    std::vector<std::string> v = Lines(r.Output);
    std::sort(v.begin(), v.end());
    return v;
}

// Compares two readings of the listed formula cells: xlrd's lines and the lines stored in the
// expected fixture, where each line begins with the name of the edit it belongs to.
TResultCheck CheckResults(const std::string& edit, const std::vector<std::string>& formulaCells,
                          const std::vector<std::string>& xlrdLines, const std::string& expected) {
    // "C\tsheet\trow\tcol\tkind\tvalue" -> cell, reading.
    auto split = [](const std::string& line, std::map<std::string, std::string>& into) {
        // a is the first tab and b the third one after it. "C\t0\t4\t2\tN\t1.5" gives the key
        // "0\t4\t2" and the value "N\t1.5"; a line with too few tabs is ignored.
        std::size_t a = line.find('\t'), b = a;
        for (int i = 0; i < 3 && b != std::string::npos; ++i) b = line.find('\t', b + 1);
        if (a != std::string::npos && b != std::string::npos) into[line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
    };
    std::map<std::string, std::string> theirs, ours;
    // The fixture holds several edits. Cutting the edit's name and its tab leaves a line of the
    // same shape as xlrd's.
    for (const std::string& l : Lines(zvtest::ReadFileBytes(Fixture(expected))))
        if (l.rfind(edit + "\tC\t", 0) == 0) split(l.substr(edit.size() + 1), theirs);
    for (const std::string& l : xlrdLines)
        if (l.rfind("C\t", 0) == 0) split(l, ours);
    TResultCheck check;
    for (const std::string& cell : formulaCells) {
        ++check.Checked;
        // A cell missing on one side becomes "(none)" and so differs from a real value; missing on
        // both sides, it counts as equal.
        const std::string mine = ours.count(cell) ? ours[cell] : "(none)";
        const std::string lo = theirs.count(cell) ? theirs[cell] : "(none)";
        // An empty text is counted as reset before the comparison, so it is not reported as wrong
        // even where LibreOffice has a value.
        if (mine == "T\t") ++check.Reset;
        else if (mine != lo) check.Wrong.push_back(cell + ": " + mine + ", LibreOffice " + lo);
    }
    return check;
}

namespace {
// Seventeen significant digits tell any two doubles apart, so comparing the texts is as strict as
// comparing the numbers.
std::string Num(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

std::string Cell(int sheet, int row, int col, const char* kind, const std::string& value) {
    return "C\t" + std::to_string(sheet) + "\t" + std::to_string(row) + "\t" + std::to_string(col) + "\t" + kind +
           "\t" + value;
}

// A blank cell is recognised by its record id before its value is looked at. A BOOLERR record
// holds either a boolean or an error; the boolean has returned by the time the text is taken, so
// what is left of that id is an error name.
std::string ValueLine(int sheet, const TCellRecord& c) {
    TBiffVariant v = c.GetValue();
    if (c.Id() == BiffIds::BLANK) return Cell(sheet, c.GetRow(), c.GetColumn(), "K", "");
    if (auto* d = std::get_if<double>(&v)) return Cell(sheet, c.GetRow(), c.GetColumn(), "N", Num(*d));
    if (auto* b = std::get_if<bool>(&v)) return Cell(sheet, c.GetRow(), c.GetColumn(), "B", *b ? "1" : "0");
    const std::string text = Utf8(std::get<WideString>(v));
    const bool error = c.Id() == BiffIds::BOOLERR;
    return Cell(sheet, c.GetRow(), c.GetColumn(), error ? "E" : "T", text);
}
}  // namespace

// Walks the workbook stream record by record and emits S lines for sheets, C for cells and M for
// merged ranges. The BOUNDSHEET records come first and say at which offset each sheet begins; a
// later BOF is matched to its sheet by that offset.
std::vector<std::string> LayerDump(const std::string& file) {
    std::vector<std::string> out;
    TOle2Storage doc(file, Ole2_Read);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    TSST sst;
    std::map<Cardinal, int> sheetAtOffset;
    int sheet = -1;
    for (;;) {
        // Taken before the header is read, because the offsets in BOUNDSHEET point at the start of
        // the BOF record.
        const Int64 at = ws.Position();
        TRecordHeader h;
        // An id of 0 ends the walk as well as a failed read, so zero padding behind the last
        // record is not taken for data.
        if (!ReadRecordHeader(&ws, h) || h.Id == 0) break;
        std::unique_ptr<TBaseRecord> rec = LoadRecord(&ws, h);
        switch (h.Id) {
        case BiffIds::BOF: {
            auto* bof = static_cast<TBOFRecord*>(rec.get());
            if (bof->GetBOFType() == 0x0005) sheet = -1;
            else sheet = sheetAtOffset.at(Cardinal(at));
            break;
        }
        case BiffIds::BOUNDSHEET: {
            auto* b = static_cast<TBoundSheetRecord*>(rec.get());
            const int index = int(sheetAtOffset.size());
            sheetAtOffset[b->GetOffset()] = index;
            out.push_back("S\t" + std::to_string(index) + "\t" + Utf8(b->GetSheetName()));
            break;
        }
        case BiffIds::SST:
            sst.Load(static_cast<TSSTRecord*>(rec.get()));
            break;
        case BiffIds::LABELSST: {
            auto* l = static_cast<TLabelSSTRecord*>(rec.get());
            // The record holds an index into the shared table, not text, so it has to be attached
            // before ValueLine asks for the value. The table was loaded from the SST record
            // earlier in the stream.
            l->AttachToSST(&sst);
            out.push_back(ValueLine(sheet, *l));
            break;
        }
        case BiffIds::NUMBER:
        case BiffIds::RK:
        case BiffIds::BOOLERR:
        case BiffIds::LABEL:
        case BiffIds::BLANK:
            out.push_back(ValueLine(sheet, static_cast<TCellRecord&>(*rec)));
            break;
        case BiffIds::MULRK:
        case BiffIds::MULBLANK: {
            // One such record covers several neighbouring cells, which are taken out one by one
            // until none is left.
            auto* m = static_cast<TMultipleValueRecord*>(rec.get());
            while (!m->Eof()) out.push_back(ValueLine(sheet, *m->ExtractOneRecord()));
            break;
        }
        case BiffIds::FORMULA: {
            // The cached result: a number, or a typed value marked by 0xFFFF in bytes 12-13.
            const std::vector<Byte> b = rec->Data().ToVector();
            auto* c = static_cast<TBaseRecord*>(rec.get());
            const int row = c->GetWordAt(0), col = c->GetWordAt(2);
            // As the top bytes of a double, 0xFFFF would be a NaN, so an ordinary number is not
            // mistaken for a typed value. Byte 6 then gives the type and byte 8 the boolean or
            // error code.
            if (b[12] == 0xFF && b[13] == 0xFF) {
                if (b[6] == 0) {
                    // The text stands in the record after the formula. Next takes it from the
                    // stream here, so the main loop does not meet it.
                    std::unique_ptr<TBaseRecord> s = Next(&ws);
                    out.push_back(Cell(sheet, row, col, "T", Utf8(static_cast<TStringRecord&>(*s).Value())));
                } else if (b[6] == 1) {
                    out.push_back(Cell(sheet, row, col, "B", b[8] ? "1" : "0"));
                } else if (b[6] == 2) {
                    out.push_back(Cell(sheet, row, col, "E", Utf8(TBoolErrRecord::ErrcodeToString(b[8]))));
                } else {
                    out.push_back(Cell(sheet, row, col, "T", ""));
                }
            } else {
                out.push_back(Cell(sheet, row, col, "N", Num(c->GetDoubleAt(6))));
            }
            break;
        }
        case BiffIds::MERGEDCELLS: {
            TMergedCells merged;
            // Ownership of the record passes to merged, so rec is empty from here on.
            merged.LoadFromStream(&ws, std::move(rec));
            for (int i = 0; i < merged.MergedCount(); ++i) {
                TBiffCellRange r = merged.MergedCell(i);
                out.push_back("M\t" + std::to_string(sheet) + "\t" + std::to_string(r.Top) + "\t" +
                              std::to_string(r.Bottom) + "\t" + std::to_string(r.Left) + "\t" +
                              std::to_string(r.Right));
            }
            break;
        }
        default:
            break;
        }
    }
    // Sorted like XlrdDump's result, so the order of records in the file plays no part.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace bifftest
