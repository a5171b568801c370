// The grid's own line-oriented text format on streams (Assign copies cells through it).
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"

namespace {

void WriteLine(TStream* S, const AnsiString& line) {
    S->WriteBuffer(line.data(), Int64(line.size()));
    S->WriteBuffer("\r\n", 2);
}

// A line up to CR or the end of the stream; the byte after the CR (the LF) is skipped.
AnsiString ReadLine(TStream* S) {
    AnsiString line;
    char ch;
    while (S->Read(&ch, 1) == 1) {
        if (ch == '\r') {
            char lf;
            S->Read(&lf, 1);
            break;
        }
        line += ch;
    }
    return line;
}

bool AtEnd(TStream* S) { return S->Position() >= S->Size(); }

}  // namespace

AnsiString ZIzeDavudaVeda::SaveCell(int ACol, int ARow) { return GetCellEx(ACol, ARow); }

void ZIzeDavudaVeda::LoadCell(int ACol, int ARow, const AnsiString& Value) { SetCellEx(ACol, ARow, Value); }

void ZIzeDavudaVeda::SaveToStream(TStream* S) {
    WriteLine(S, IntToStr(GetSaveColCount()) + "," + IntToStr(GetSaveRowCount()));
    for (int c = 0; c < ColCount(); ++c) WriteLine(S, "cw " + IntToStr(c) + "," + IntToStr(ColWidths(c)));
    ExportNotification(esExportStart, -1);
    const int c0 = GetSaveStartCol(), r0 = GetSaveStartRow();
    for (int r = r0; r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = c0; c <= GetSaveEndCol(); ++c) {
            const AnsiString t = SaveCell(c, r);
            if (t.empty()) continue;
            WriteLine(S, IntToStr(c - c0) + "," + IntToStr(r - r0) + "," + RorArar::LfToFile(t));
        }
    }
    ExportNotification(esExportDone, -1);
}

void ZIzeDavudaVeda::LoadFromStream(TStream* S) {
    const int c0 = GetSaveStartCol(), r0 = GetSaveStartRow();
    if (!AtEnd(S)) {
        const AnsiString header = ReadLine(S);
        if (!header.empty()) {
            const std::size_t comma = header.find(',');
            const AnsiString cols = header.substr(0, comma);
            const AnsiString rows = comma == AnsiString::npos ? AnsiString() : header.substr(comma + 1);
            SetColCountEx(StrToInt(cols) + c0);
            SetRowCountEx(StrToInt(rows) + r0);
        }
    }
    while (!AtEnd(S)) {
        const Int64 lineStart = S->Position();
        const AnsiString line = ReadLine(S);
        if (line.compare(0, 2, "cw") == 0) {
            const AnsiString rest = line.substr(std::min<std::size_t>(3, line.size()));
            const std::size_t comma = rest.find(',');
            const int col = StrToInt(rest.substr(0, comma));
            const int width = StrToInt(comma == AnsiString::npos ? AnsiString() : rest.substr(comma + 1));
            if (col >= 0 && col < ColCount()) SetColWidths(col, width);
            continue;
        }
        const std::size_t c1 = line.find(',');
        if (c1 == AnsiString::npos) {
            S->SetPosition(lineStart);
            break;
        }
        const std::size_t c2 = line.find(',', c1 + 1);
        if (c2 == AnsiString::npos) {
            S->SetPosition(lineStart);
            break;
        }
        const int col = StrToInt(line.substr(0, c1));
        const int row = StrToInt(line.substr(c1 + 1, c2 - c1 - 1));
        LoadCell(c0 + col, r0 + row, RorArar::FileToLf(line.substr(c2 + 1), FMultilinecells));
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}
