// Copy, cut and paste of cells: tab-separated text, the grid's own cell format, rich text and
// HTML, and the smart paste that continues series.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/RichEdit.h"
#include "platform/rtl/DateTime.h"

namespace {

// These names identify the formats system-wide; copy and paste must register the same string to
// find each other's data.
const char* const CellsFormat = "ZIzeDavudaVeda Cells";
const char* const RtfFormat = "Rich Text Format";
const char* const HtmlFormat = "HTML Format";

std::vector<Byte> Bytes(const AnsiString& s) { return std::vector<Byte>(s.begin(), s.end()); }

// The next date of a series, with signed differences; months carry years both ways.
TDateTime NextDate(TDateTime D, int Years, int Months, int Days, double Step) {
    Word y, m, d;
    // A series follows the one date part that differs. Days are added to the value itself, so a
    // time of day is kept.
    if (Days != 0 && Years == 0 && Months == 0) return TDateTime(D.Val + Days);
    if (Years != 0 && Months == 0 && Days == 0) {
        DecodeDate(D, y, m, d);
        return EncodeDate(int(y) + Years, m, d);
    }
    if (Months != 0 && Years == 0 && Days == 0) {
        DecodeDate(D, y, m, d);
        // Months are counted from year 0, so the year carries by itself: November 2023 plus 3
        // gives 2023 * 12 + 10 + 3 = 24289, which is year 2024 and month 2. The other division
        // rounds down for negative totals, keeping the month within 1 to 12.
        const int total = int(y) * 12 + (int(m) - 1) + Months;
        const int year = total >= 0 ? total / 12 : (total - 11) / 12;
        // A day the target month lacks, such as 31 in April, makes EncodeDate throw, which the
        // caller takes as the end of the series.
        return EncodeDate(year, total - year * 12 + 1, d);
    }
    // Reached when several parts differ, or none do, as with two times on one day: 08:00 and 08:30
    // give a Step of 1/48 day.
    return TDateTime(D.Val + Step);
}

bool IsWhole(const AnsiString& s) {
    int v;
    return TryStrToInt(Trim(s), v);
}

}  // namespace

int ZIzeDavudaVeda::ClipboardID() {
    // Random per process, so a stream from another process's grid never looks like ours.
    static const unsigned salt = [] {
        std::random_device rd;
        return unsigned(rd()) ^ (unsigned(rd()) << 7);
    }();
    static std::atomic<unsigned> next{1};
    // The ID is made on first use and then kept for the life of the grid. Zero means not yet
    // assigned, so a computed 0 becomes 1, and the mask keeps the value from turning negative as
    // an int.
    if (clipboardID_ == 0) {
        unsigned id = (salt + next++ * 2654435761u) & 0x7FFFFFFFu;
        clipboardID_ = int(id == 0 ? 1 : id);
    }
    return clipboardID_;
}

// Builds the text that PasteText reads back: TAB between fields and CR LF after each row. R is in
// displayed columns; SaveCell gets store columns through RemapCol. With SelectedOnly, rows or
// columns outside a disjunct selection are left out.
AnsiString ZIzeDavudaVeda::ClipboardText(const TGridRect& R, bool SelectedOnly) {
    TMouseActions* ma = MouseActions();
    auto rowCopied = [&](int r) {
        // When separate columns can be selected, the column test alone decides, and every row of R
        // is copied.
        if (!(ma->DisjunctRowSelect() && SelectedOnly && !ma->DisjunctColSelect())) return true;
        // A persistent row selection is looked up by the row's mapped index instead of its current
        // position.
        return GetRowSelect(ma->RowSelectPersistent() ? RemapRowInv(r) : r);
    };
    auto colCopied = [&](int c) { return !(ma->DisjunctColSelect() && SelectedOnly) || GetColSelect(c); };
    AnsiString out;
    for (int r = R.Top; r <= R.Bottom; ++r) {
        if (!rowCopied(r)) continue;
        ExportNotification(esExportNewRow, r);
        bool first = true;
        for (int c = R.Left; c <= R.Right; ++c) {
            if (!colCopied(c)) continue;
            AnsiString field = SaveCell(RemapCol(c), r);
            if (!Navigation()->CopyHTMLTagsToClipboard() && field.find("</") != AnsiString::npos) {
                field = GetStrippedCell(RemapCol(c), r);
            } else if (field.find("{\\") != AnsiString::npos) {
                // The grid's rich edit serves as a converter: the cell is loaded into it and read
                // back as plain text.
                CellToRich(RemapCol(c), r, RichEdit());
                field = RichEdit()->Text();
            }
            // A field that holds a separator or a quote goes in quotes with its quotes doubled,
            // its line ends kept as they are, so that any text pastes back as it stood.
            if (RorArar::LinesInText(field, FMultilinecells) > 1 && CopyLineBreaksAsCSV)
                field = RorArar::LineFeedsToCSV(RorArar::CSVQuotes(field));
            else if (field.find_first_of("\r\n\t\"") != AnsiString::npos)
                field = "\"" + RorArar::CSVQuotes(field) + "\"";
            // Keyed on the first copied column, not on R.Left, which a disjunct column selection
            // may skip.
            if (!first) out += '\t';
            out += field;
            first = false;
        }
        // A single row gets no line end, so one copied cell pastes into other programs as bare
        // text. With several rows the last also gets one, which PasteText counts as one more,
        // empty field.
        if (R.Bottom > R.Top) out += "\r\n";
    }
    return out;
}

AnsiString ZIzeDavudaVeda::ClipboardRtf(int ACol, int ARow) {
    const AnsiString rtf = GetCellEx(ACol, ARow);
    return rtf.find("{\\") != AnsiString::npos ? rtf : AnsiString();
}

std::vector<Byte> ZIzeDavudaVeda::ClipboardCells(const TGridRect& R) {
    // Makes sure clipboardID_ is set before the cells are written; PasteFunc compares the stream's
    // ID with it to tell whether the data came from this grid.
    ClipboardID();
    TMemoryStream m;
    SaveRectToBinStream(TRect{R.Left, R.Top, R.Right, R.Bottom}, &m);
    return m.Bytes();
}

bool ZIzeDavudaVeda::CopyRTFFunc(int ACol, int ARow) {
    const AnsiString rtf = ClipboardRtf(ACol, ARow);
    // Nothing to copy counts as success; false is kept for a clipboard that could not be opened.
    if (rtf.empty()) return true;
    if (!OpenClipboard(HandleAllocated() ? Handle() : nullptr)) return false;
    SetClipboardData(RegisterClipboardFormat(RtfFormat), Bytes(rtf));
    CloseClipboard();
    return true;
}

bool ZIzeDavudaVeda::CopyBinFunc(const TGridRect& R) {
    // The data is built before the clipboard is opened, so other programs are not kept waiting and
    // an exception cannot leave it open.
    const std::vector<Byte> data = ClipboardCells(R);
    if (!OpenClipboard(HandleAllocated() ? Handle() : nullptr)) return false;
    SetClipboardData(RegisterClipboardFormat(CellsFormat), data);
    CloseClipboard();
    return true;
}

// R is in displayed columns. The text is built before the clipboard opens, but the rich text and
// cell data while it is open, so the handler must close it before passing an exception on.
void ZIzeDavudaVeda::CopyFunc(const TGridRect& R, bool SelectedOnly) {
    // Remembered for the next paste, which reports it to PasteNotify as the place the cells came
    // from.
    CopyOrigin = Point(R.Left, R.Top);
    ExportNotification(esExportStart, -1);
    const AnsiString text = ClipboardText(R, SelectedOnly);
    // All formats of one copy go on the clipboard together.
    TClipboard* cb = Clipboard();
    cb->Open();
    try {
        cb->SetAsText(text);
        // The same formats CopyRTFFunc and CopyBinFunc add, in the one change of the clipboard.
        if (Navigation()->AllowRTFClipboard()) {
            const AnsiString rtf = ClipboardRtf(RemapCol(R.Left), R.Top);
            if (!rtf.empty()) cb->SetAsHandle(RegisterClipboardFormat(RtfFormat), Bytes(rtf));
        }
        if (Navigation()->AllowFmtClipboard()) cb->SetAsHandle(RegisterClipboardFormat(CellsFormat), ClipboardCells(R));
    } catch (...) {
        cb->Close();
        throw;
    }
    cb->Close();
    ExportNotification(esExportDone, -1);
}

void ZIzeDavudaVeda::CopyToClipBoardAsHTML() {
    AnsiString html = SaveToHTMLString();
    RorArar::MakeFragment(html);
    TClipboard* cb = Clipboard();
    cb->Open();
    cb->SetAsHandle(RegisterClipboardFormat(HtmlFormat), Bytes(html));
    // The plain text format receives the same HTML source, so a text editor pastes the markup.
    cb->SetAsText(html);
    cb->Close();
}

TGridRect ZIzeDavudaVeda::SaveRangeRect() const {
    TGridRect r;
    r.Left = GetSaveStartCol();
    r.Top = GetSaveStartRow();
    r.Right = GetSaveEndCol();
    r.Bottom = GetSaveEndRow();
    return r;
}

void ZIzeDavudaVeda::CopySelectionToClipboard() {
    // Merged cells at the corners are taken in whole before the range is read.
    CorrectSelection();
    // With a disjunct selection the rectangle is the whole save range, and ClipboardText picks the
    // selected rows or columns out of it.
    if (MouseActions()->DisjunctRowSelect() || MouseActions()->DisjunctColSelect()) CopyFunc(SaveRangeRect(), true);
    else CopyFunc(Selection(), false);
    LastClipOperation = coCopy;
}

void ZIzeDavudaVeda::CopyToClipBoard() {
    CopyFunc(SaveRangeRect(), false);
    LastClipOperation = coCopy;
}

void ZIzeDavudaVeda::CutToClipboard() {
    // The range is read once, so the cells cleared are those that were copied.
    const TGridRect R = SaveRangeRect();
    CopyFunc(R, false);
    for (int r = R.Top; r <= R.Bottom; ++r)
        for (int c = R.Left; c <= R.Right; ++c)
            if (Navigation()->AllowClipboardAlways() || IsEditable(RemapCol(c), r)) SetCellEx(RemapCol(c), r, "");
    LastClipOperation = coCut;
}

void ZIzeDavudaVeda::CutSelectionToClipboard() {
    // The copy also widens the selection over merges, so Selection must be read after it for the
    // same cells to be cleared.
    CopySelectionToClipboard();
    TMouseActions* ma = MouseActions();
    const TGridRect S = Selection();
    if (ma->DisjunctRowSelect()) {
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (GetRowSelect(ma->RowSelectPersistent() ? RemapRowInv(r) : r)) ClearRows(r, 1);
    } else if (ma->DisjunctColSelect()) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (GetColSelect(c)) ClearCols(c, 1);
    } else {
        for (int r = S.Top; r <= S.Bottom; ++r)
            for (int c = S.Left; c <= S.Right; ++c)
                if (Navigation()->AllowClipboardAlways() || IsEditable(RealColIndex(c), r))
                    SetCellEx(RealColIndex(c), r, "");
        // The cell format carries properties along with texts, so a cut with that format on clears
        // them from the source too.
        if (Navigation()->AllowFmtClipboard()) ClearPropRect(S.Left, S.Top, S.Right, S.Bottom);
    }
    LastClipOperation = coCut;
    if (NumHiddenColumns() > 0) Invalidate();
}

void ZIzeDavudaVeda::CorrectSelection() {
    // The selection counts shown columns, the merges store columns: with a column hidden they
    // differ, and the widened selection would take in the wrong columns.
    TGridRect s = Selection();
    // Kept to compare at the end, so that SetSelection is called only on a real change.
    const TGridRect old = s;
    if (IsMergedCell(RemapCol(s.Left), s.Top)) {
        const TPoint b = BaseCell(RemapCol(s.Left), s.Top);
        s.Left = std::min(s.Left, RemapColInv(b.X));
        s.Top = std::min(s.Top, b.Y);
    }
    if (IsMergedCell(RemapCol(s.Right), s.Bottom)) {
        const TPoint b = BaseCell(RemapCol(s.Right), s.Bottom);
        const TPoint sp = CellSpan(b.X, b.Y);
        // The last shown column at or before the merge's last store column.
        s.Right = std::max(s.Right, RemapColInv(b.X + sp.X + 1) - 1);
        s.Bottom = std::max(s.Bottom, b.Y + sp.Y);
    }
    if (s.Left != old.Left || s.Top != old.Top || s.Right != old.Right || s.Bottom != old.Bottom) SetSelection(s);
}

void ZIzeDavudaVeda::PasteInCell(int ACol, int ARow, const AnsiString& Value) {
    SetCellEx(RemapCol(ACol), ARow, Value);
    // The cell was stored under its store column; when that differs from the displayed one, the
    // displayed cell is repainted explicitly.
    if (RemapCol(ACol) != ACol) RepaintCell(ACol, ARow);
}

// Tries the richest format first: the grid's cells, then rich text, then plain text. Returns the
// number of fields or cells pasted, from which PasteSelectionFromClipboard decides whether to fill
// on; rich text returns 0, which fills nothing.
int ZIzeDavudaVeda::PasteFunc(int ACol, int ARow) {
    TClipboard* cb = Clipboard();
    const TClipboardFormat cells = RegisterClipboardFormat(CellsFormat);
    if (Navigation()->AllowFmtClipboard() && cb->HasFormat(cells)) {
        // Another program may have put anything under this name: the stream reader checks
        // the whole stream before the grid changes.
        const std::vector<Byte> data = cb->GetAsHandle(cells);
        TMemoryStream m;
        if (!data.empty()) m.WriteBuffer(data.data(), Int64(data.size()));
        m.SetPosition(0);
        LoadAtPointFromBinStream(Point(ACol, ARow), &m);
        TGridPropIO h;
        // The stream is read a second time, from its start, only for the header's ID and size.
        m.SetPosition(0);
        ReadComponent(&m, &h);
        // CopyOrigin describes this grid's own last copy, so for cells from elsewhere the source
        // is reported as (-1, -1).
        const TPoint from = h.ID == ClipboardID() ? CopyOrigin : Point(-1, -1);
        TGridRect to;
        to.Left = ACol;
        to.Top = ARow;
        to.Right = ACol + h.ColCount - 1;
        to.Bottom = ARow + h.RowCount - 1;
        PasteNotify(from, to, LastClipOperation);
        return h.ColCount * h.RowCount;
    }
    const TClipboardFormat rtf = RegisterClipboardFormat(RtfFormat);
    if (Navigation()->AllowRTFClipboard() && cb->HasFormat(rtf)) {
        const std::vector<Byte> data = cb->GetAsHandle(rtf);
        AnsiString text(data.begin(), data.end());
        // Clipboard data may run on past the text's terminating zero; the rest is dropped.
        const std::size_t z = text.find('\0');
        if (z != AnsiString::npos) text.resize(z);
        if (IsEditable(RemapCol(ACol), ARow)) PasteInCell(ACol, ARow, text);
        return 0;
    }
    if (cb->HasFormat(CF_TEXT)) return PasteText(ACol, ARow, cb->AsText());
    return 0;
}

namespace {

// What ended a field of pasted text.
enum class TFieldEnd { Tab, Row, Text };

// Reads the field of pasted text that starts at Pos and moves Pos past its end. CR LF, LF and
// CR all end a row, since other programs put any of them on the clipboard. A field that starts
// with a double quote whose closing quote ends the field is quoted: it may hold TABs and line
// ends, and its doubled quotes stand for one. A quote that does not close so is plain text.
TFieldEnd ReadPasteField(const AnsiString& Text, std::size_t& Pos, AnsiString& Field, bool& Quoted) {
    const std::size_t n = Text.size();
    std::size_t i = Pos;
    Quoted = false;
    if (i < n && Text[i] == '"') {
        // Looks for the closing quote, stepping over doubled ones. Nothing is taken yet, because
        // the field may still turn out to be plain text.
        std::size_t j = i + 1;
        while (j < n) {
            if (Text[j] == '"') {
                if (j + 1 < n && Text[j + 1] == '"') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // The closing quote must be followed by a TAB, a line end or the end of the text. So \"a\"
        // b fails here and is read below as plain text, its quotes included.
        if (j < n && (j + 1 == n || Text[j + 1] == '\t' || Text[j + 1] == '\r' || Text[j + 1] == '\n')) {
            Field.clear();
            for (std::size_t k = i + 1; k < j; ++k) {
                Field += Text[k];
                // Skips the second quote of a pair, so \"a\"\"b\" gives a\"b.
                if (Text[k] == '"') ++k;
            }
            Quoted = true;
            i = j + 1;
        }
    }
    if (!Quoted) {
        const std::size_t e = std::min(Text.find_first_of("\t\r\n", i), n);
        Field = Text.substr(i, e - i);
        i = e;
    }
    if (i >= n) {
        Pos = n;
        return TFieldEnd::Text;
    }
    if (Text[i] == '\t') {
        Pos = i + 1;
        return TFieldEnd::Tab;
    }
    // CR LF is passed as one line end; otherwise it would read as a row end and then an empty row.
    Pos = Text[i] == '\r' && i + 1 < n && Text[i + 1] == '\n' ? i + 2 : i + 1;
    return TFieldEnd::Row;
}

AnsiString UpToZero(const AnsiString& Text) {
    const std::size_t z = Text.find('\0');  // the text ends at its terminating zero
    return z == AnsiString::npos ? Text : Text.substr(0, z);
}

}  // namespace

// Writes the text's fields from ACol, ARow on, in displayed columns, and returns the number of
// fields read, including those not written. Copied text of 2 by 2 cells returns 5, as its last
// line end opens one more, empty field.
int ZIzeDavudaVeda::PasteText(int ACol, int ARow, const AnsiString& Text) {
    TNavigation* nav = Navigation();
    if (ACol < 0 || ARow < 0) return 0;
    if (!(Options().Contains(goEditing) || nav->AllowClipboardAlways() || MouseActions()->RangeSelectAndEdit()))
        return 0;
    const AnsiString text = UpToZero(Text);

    int count = 0, row = ARow, lastCol = ACol, lastRow = ARow;
    std::size_t pos = 0;
    for (;;) {
        ImportNotification(wholeGridPaste_ ? isImportNewRow : isImportSelRow, row);
        int c = ACol;
        TFieldEnd end;
        do {
            AnsiString field;
            bool quoted;
            end = ReadPasteField(text, pos, field, quoted);
            // With CSV line breaks a quoted field's VT stands for CR LF, as the copy writes it.
            if (quoted && CopyLineBreaksAsCSV) field = RorArar::CSVToLineFeeds(field);
            // The empty field after a final line end is counted but not written, or it would blank
            // the cell below the pasted block. Any other empty field does clear its cell.
            const bool write = end != TFieldEnd::Text || !field.empty();
            if (write && c <= ColCount() && row <= RowCount() &&
                (nav->AllowClipboardAlways() || IsEditable(RemapCol(c), row))) {
                bool allow = true;
                // Text with this prefix is coded wide text: it is decoded for its own event and
                // coded again, so a handler sees readable characters.
                if (field.compare(0, 2, "|\\") == 0) {
                    WideString w = RorArar::DecodeWideStr(field);
                    if (OnClipboardBeforePasteWideCell) OnClipboardBeforePasteWideCell(this, c, row, w, allow);
                    field = RorArar::EncodeWideStr(w);
                } else if (OnClipboardBeforePasteCell) {
                    OnClipboardBeforePasteCell(this, c, row, field, allow);
                }
                if (allow) {
                    PasteInCell(c, row, field);
                    // Only cells really written widen the range reported to PasteNotify and
                    // CellsChanged.
                    lastCol = std::max(lastCol, c);
                    lastRow = std::max(lastRow, row);
                }
            }
            ++count;
            ++c;
            if (c > ColCount() && nav->AllowClipboardColGrow()) SetColCountEx(c);
        } while (end == TFieldEnd::Tab);
        if (end == TFieldEnd::Text) break;
        ++row;
        const bool footerRow = FloatingFooter()->Visible() && FloatingFooter()->FooterStyle() == fsFixedLastRow;
        // Grows only while text is left, so a final line end adds no empty row. With a footer in
        // the last row, growth starts one row earlier.
        if (row == (footerRow ? RowCount() - 1 : RowCount()) && nav->AllowClipboardRowGrow() && pos < text.size())
            SetRowCountEx(RowCount() + 1);
    }
    TGridRect to;
    to.Left = ACol;
    to.Top = ARow;
    to.Right = lastCol;
    to.Bottom = lastRow;
    PasteNotify(CopyOrigin, to, LastClipOperation);
    CellsChanged(Rect(RemapCol(ACol), ARow, RemapCol(lastCol), lastRow));
    return count;
}

// Measures text with the same field reader as PasteText, so a TAB or line end inside quotes is not
// counted. x is the widest row in fields and y the number of row ends: rows of two fields and one
// field, each ended by CR LF, give (2, 2).
TPoint ZIzeDavudaVeda::PasteSize(const AnsiString& Text) {
    const AnsiString text = UpToZero(Text);
    int x = 0, y = 0, fields = 0;
    std::size_t pos = 0;
    for (;;) {
        AnsiString field;
        bool quoted;
        const TFieldEnd end = ReadPasteField(text, pos, field, quoted);
        ++fields;
        if (end == TFieldEnd::Tab) continue;
        x = std::max(x, fields);
        // The count restarts for each row, as x needs the widest row and not the total.
        fields = 0;
        if (end == TFieldEnd::Text) break;
        ++y;
    }
    return Point(x, y);
}

void ZIzeDavudaVeda::PasteFromClipboard() {
    ImportNotification(isImportStart, -1);
    // Makes PasteText report each row as isImportNewRow rather than isImportSelRow; it is cleared
    // again after the paste.
    wholeGridPaste_ = true;
    PasteFunc(GetSaveStartCol(), GetSaveStartRow());
    wholeGridPaste_ = false;
    ImportNotification(isImportDone, -1);
}

// Pastes at the selection and, with AllowSmartClipboard, fills the rest of it: one value is
// repeated, while a single row or column continues as a series of dates, times or numbers, or
// repeats its texts.
void ZIzeDavudaVeda::PasteSelectionFromClipboard() {
    ImportNotification(isImportStart, -1);
    wholeGridPaste_ = false;
    CorrectSelection();
    const TGridRect s = Selection();
    // With whole-row selection the paste starts at the first column that is not fixed, whichever
    // column the selection starts in.
    const int n = PasteFunc(Options().Contains(goRowSelect) ? FixedCols() : s.Left, s.Top);
    if (!Navigation()->AllowSmartClipboard()) return;
    const int cellsInSel = (s.Right - s.Left + 1) * (s.Bottom - s.Top + 1);
    // The one extra field is the empty one after the last line end: 4 pasted cells count as 5, and
    // for a selection of 4 nothing is left to fill.
    if (n - 1 == cellsInSel) return;
    const bool always = Navigation()->AllowClipboardAlways();
    auto offer = [&](int c, int r, AnsiString& v) {
        bool allow = true;
        // The top-left cell is left out, since PasteText has already offered it to the handler. A
        // handler may change v or refuse the cell.
        if (OnClipboardBeforePasteCell && !(c == s.Left && r == s.Top)) OnClipboardBeforePasteCell(this, c, r, v, allow);
        return allow;
    };
    if (n == 1 && cellsInSel > 1) {
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r) {
                if (!(always || IsEditable(RemapCol(c), r))) continue;
                // Read anew for each cell, because the handler may change v and one cell's change
                // must not carry into the next.
                AnsiString v = GetCellEx(RemapCol(s.Left), s.Top);
                if (offer(c, r, v)) SetCellEx(RemapCol(c), r, v);
                TGridRect one{c, r, c, r};
                PasteNotify(CopyOrigin, one, coCopy);
            }
        ImportNotification(isImportDone, -1);
        return;
    }
    const bool oneCol = s.Left == s.Right, oneRow = s.Top == s.Bottom;
    // A series needs at least two fields and one direction, so a selection of several rows and
    // columns is left as pasted.
    if (n < 2 || !(oneCol || oneRow)) {
        ImportNotification(isImportDone, -1);
        return;
    }
    // The first two cells are read back from the grid, not from the clipboard, so any change made
    // by the paste events counts. They alone set the step.
    const AnsiString v1 = GetCellEx(RemapCol(s.Left), s.Top);
    const AnsiString v2 = oneCol && s.Bottom > s.Top ? GetCellEx(RemapCol(s.Left), s.Top + 1)
                                                      : GetCellEx(RemapCol(s.Left + 1), s.Top);
    const TFormatSettings& fs = FormatSettings();
    // Every cell position of the selection, column by column, top to bottom.
    auto eachCell = [&](auto&& fn) {
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r) fn(c, r);
    };
    auto isDateLike = [&](const AnsiString& v) {
        return RorArar::IsDateStr(v) || v.find(fs.TimeSeparator) != AnsiString::npos;
    };
    if (isDateLike(v1) && isDateLike(v2)) {
        try {
            const TDateTime d1 = StrToDateTime(v1), d2 = StrToDateTime(v2);
            Word y1, m1, dd1, y2, m2, dd2;
            DecodeDate(d1, y1, m1, dd1);
            DecodeDate(d2, y2, m2, dd2);
            const int dy = int(y2) - int(y1), dm = int(m2) - int(m1), dd = int(dd2) - int(dd1);
            // The first value decides how the whole series is written: with a date separator as
            // dates, otherwise as times.
            const bool asDate = v1.find(fs.DateSeparator) != AnsiString::npos;
            TDateTime d = d1;
            eachCell([&](int c, int r) {
                if (IsEditable(RemapCol(c), r)) {
                    AnsiString v = asDate ? DateToStr(d) : TimeToStr(d);
                    if (offer(c, r, v)) SetCellEx(RemapCol(c), r, v);
                }
                // The series advances for every position, even one that was skipped, so later
                // cells keep the value that belongs to their place.
                d = NextDate(d, dy, dm, dd, d2.Val - d1.Val);
            });
        } catch (const Exception&) {
            // a date the calendar cannot hold ends the series
        }
        return;
    }
    const bool decimals = v1.find(fs.DecimalSeparator) != AnsiString::npos ||
                          v2.find(fs.DecimalSeparator) != AnsiString::npos;
    // Whole numbers are handled apart from decimals, so they stay exact and are written without
    // the float format.
    if (!decimals && IsWhole(v1) && IsWhole(v2)) {
        // Values 5 and 8 give a step of 3 and continue 11, 14. The 64-bit sum keeps a long series
        // from overflowing where the parsed 32-bit values could.
        const Int64 a = StrToInt(Trim(v1)), step = Int64(StrToInt(Trim(v2))) - a;
        Int64 v = a;
        eachCell([&](int c, int r) {
            if (always || IsEditable(RemapCol(c), r)) {
                AnsiString t = IntToStr(v);
                if (offer(c, r, t)) SetCellEx(RemapCol(c), r, t);
            }
            v += step;
        });
        return;
    }
    if (!decimals) {
        if (oneCol) {
            // Texts repeat in their pasted order. A and B copied from two rows count as n = 3, so
            // the third row takes its text from two rows above, the fourth likewise, and later
            // rows read cells this loop has filled.
            for (int r = s.Top + n - 1; r <= s.Bottom; ++r) {
                if (!(always || IsEditable(RemapCol(s.Left), r))) continue;
                AnsiString t = GetCellEx(RemapCol(s.Left), r - (n - 1));
                if (offer(s.Left, r, t)) SetCellEx(RemapCol(s.Left), r, t);
            }
        } else {
            // A single copied row has no line end and so no extra field; here the period is n
            // itself, and with A and B the third column copies the first.
            for (int c = s.Left + n; c <= s.Right; ++c) {
                if (!(always || IsEditable(RemapCol(c), s.Top))) continue;
                AnsiString t = GetCellEx(RemapCol(c - n), s.Top);
                if (offer(c, s.Top, t)) SetCellEx(RemapCol(c), s.Top, t);
            }
        }
        ImportNotification(isImportDone, -1);
        return;
    }
    try {
        // Both values are parsed before a cell is written, so a text that is no number leaves the
        // pasted cells as they are.
        const double f1 = StrToFloat(Trim(v1)), f2 = StrToFloat(Trim(v2));
        double f = f1;
        eachCell([&](int c, int r) {
            if (always || IsEditable(RemapCol(c), r)) {
                AnsiString t = Format(FFloatFormat, f);
                if (offer(c, r, t)) SetCellEx(RemapCol(c), r, t);
            }
            f += f2 - f1;
        });
    } catch (const Exception&) {
        // not a number after all: the series ends
    }
}
