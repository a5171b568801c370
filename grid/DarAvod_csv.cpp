// Delimited text (with the delimiter guessed on reading), column-aligned plain text and
// fixed-width text.
#include <algorithm>
#include <array>

#include "grid/DarAvod.h"
#include "grid/DarAvod_files.h"
#include "grid/RorArar.h"

namespace {

// The order matters: GuessDelimiter replaces its choice only for a higher count, so on a tie the
// earlier character wins.
constexpr std::array<char, 10> Candidates = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};

bool Has(const AnsiString& s, char c) { return s.find(c) != AnsiString::npos; }

// Two lines that agree on a count first; then any count at all.
char GuessDelimiter(const AnsiString& l1, const AnsiString& l2) {
    char d = '\0';
    int best = 0;
    for (char c : Candidates) {
        const int a = RorArar::NumSingleChar(c, l1), b = RorArar::NumSingleChar(c, l2);
        // A delimiter should occur equally often in both lines. If ; counts 2 and 2 while , counts
        // 0 and 1, the comma is passed over and ; is chosen.
        if (a == b && a > best) d = c, best = a;
    }
    if (best == 0)
        for (char c : Candidates) {
            const int a = RorArar::NumChar(c, l1), b = RorArar::NumChar(c, l2);
            if (a == b && a > best) d = c, best = a;
        }
    // Last resort for lines of unequal length, such as a title above the data: the highest count
    // in either line wins.
    if (best == 0)
        for (char c : Candidates) {
            const int a = RorArar::NumChar(c, l1), b = RorArar::NumChar(c, l2);
            if (a > best || b > best) d = c, best = std::max(a, b);
        }
    return d;
}

// The first two physical lines of the text.
void FirstTwoLines(const AnsiString& text, AnsiString& l1, AnsiString& l2) {
    auto lineAt = [&](std::size_t& pos) {
        const std::size_t e = text.find_first_of("\r\n", pos);
        AnsiString l = text.substr(pos, e == AnsiString::npos ? AnsiString::npos : e - pos);
        if (e == AnsiString::npos) pos = text.size();
        else pos = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
        return l;
    };
    std::size_t pos = 0;
    l1 = pos < text.size() ? lineAt(pos) : AnsiString();
    l2 = pos < text.size() ? lineAt(pos) : AnsiString();
}

// One record's fields as written (quotes resolved, line-break coding still in place). A
// quoted field runs to its closing quote across line ends; text after the closing quote up to
// the delimiter is kept with the field. d '\0': the record is one field.
std::vector<AnsiString> ReadRecord(const AnsiString& text, std::size_t& pos, char d) {
    // Starts at pos and leaves pos at the next record. Each call moves forward at least one
    // character while text is left, which InputFromCSV's loop relies on to end.
    std::vector<AnsiString> fields;
    const std::size_t n = text.size();
    auto atLineEnd = [&](std::size_t i) { return i >= n || text[i] == '\r' || text[i] == '\n'; };
    auto skipLineEnd = [&](std::size_t& i) {
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    };
    std::size_t i = pos;
    if (atLineEnd(i)) {  // an empty line is an empty row
        skipLineEnd(i);
        pos = i;
        return fields;
    }
    for (;;) {
        AnsiString field;
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= n) break;  // no closing quote: the rest of the file is the field
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // Quotes in the text after the closing quote are dropped: \"a\"b\"c gives abc.
            while (!atLineEnd(i) && !(d != '\0' && text[i] == d)) {
                if (text[i] != '"') field += text[i];
                ++i;
            }
        } else {
            const std::size_t s = i;
            while (!atLineEnd(i) && !(d != '\0' && text[i] == d)) ++i;
            // Doubled quotes become single in unquoted fields too, since the writer doubles quotes
            // in any text.
            field = RorArar::DoubleToSingleChar('"', text.substr(s, i - s));
        }
        fields.push_back(std::move(field));
        // After a delimiter another field always follows, even at the end of the line, so a, reads
        // as two fields, the second empty.
        if (d != '\0' && i < n && text[i] == d) {
            ++i;
            continue;
        }
        skipLineEnd(i);
        break;
    }
    pos = i;
    return fields;
}

// Whether a text must be coded so that its row stays one line.
bool BreaksLine(const AnsiString& s) { return s.find_first_of("\r\n") != AnsiString::npos; }

// CR LF as character 11, enclosed in quotes; a lone CR or LF stays as it is inside the quotes
// (character 11 reads back as CR LF, and the reader takes quoted line ends as they are).
AnsiString CodeBreaksCSV(const AnsiString& s, bool AddQuotes) {
    AnsiString r;
    r.reserve(s.size() + 2);
    if (AddQuotes) r += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            // Character 11 stands for the pair, so both characters are consumed.
            r += '\x0B';
            ++i;
        } else {
            r += s[i];
        }
    }
    if (AddQuotes) r += '"';
    return r;
}

}  // namespace

void ZIzeDavudaVeda::OutputToCSV(const AnsiString& FileName, bool Append) {
    // SaveHiddenCells widens the column range by the number of hidden columns; FileCol then turns
    // each file position into a store column.
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    const char d = Delimiter != '\0' ? Delimiter : ',';
    AnsiString out;
    darfiles::TProgress progress(this);
    ExportNotification(esExportStart, -1);
    for (int r = GetSaveStartRow(); r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = GetSaveStartCol(); c <= GetSaveEndCol() + h; ++c) {
            if (c > GetSaveStartCol()) out += d;
            // Quotes are doubled before the text is enclosed; doing it afterwards would double the
            // enclosing quotes as well.
            AnsiString text = RorArar::CSVQuotes(SaveCell(darfiles::FileCol(*this, c), r));
            bool quoted = false;
            // A text with quotes but no delimiter is enclosed here; one with both is enclosed
            // below. The quoted flag prevents a second pair: say \"x\" becomes \"say \"\"x\"\"\".
            if (AlwaysQuotes || (Has(text, '"') && !Has(text, d))) {
                text = "\"" + text + "\"";
                quoted = true;
            }
            // The marker for an empty cell is put in after the quoting step, so it is not enclosed
            // itself.
            if (text.empty()) text = TildeCSV ? "^" : (QuoteEmptyCells ? "\"\"" : "");
            if (Has(text, d) || RorArar::LinesInText(text, FMultilinecells) > 1 || BreaksLine(text)) {
                if (TildeCSV) text = RorArar::LineFeedsToJava(text);
                else text = CodeBreaksCSV(text, !quoted);
                // "~" coding keeps the delimiter bare; quote so the row still splits right
                if (TildeCSV && Has(text, d) && !quoted) text = "\"" + text + "\"";
            }
            out += text;
        }
        out += "\r\n";
        progress.Step(r, RowCount() - 1);
    }
    ExportNotification(esExportDone, -1);
    // The file is written only once the whole text is built, so an exception while reading cells
    // leaves an existing file untouched.
    darfiles::WriteWholeFile(FileName, out, Append, "Cannot Create file ");
}

void ZIzeDavudaVeda::InputFromCSV(const AnsiString& FileName, bool Insert) {
    const int fc = GetSaveStartCol(), fr = GetSaveStartRow();
    // The whole file is read and split into records before the grid is changed, so a file that
    // cannot be read leaves the grid as it was.
    const AnsiString text = darfiles::ReadWholeFile(FileName, "Cannot open file ");
    char d = Delimiter;
    if (d == '\0') {
        AnsiString l1, l2;
        FirstTwoLines(text, l1, l2);
        d = GuessDelimiter(l1, l2);
    }
    // With Insert the rows go below the grid's, in place of a visible footer's row.
    const bool footer = FloatingFooter()->Visible();
    const bool replaceFooter = Insert && footer && RowCount() > 0;
    // Example with Insert: in a grid of 10 rows whose last is a visible footer, the first record
    // goes to row 9 and the footer moves below the last record.
    const int first = !Insert ? fr : replaceFooter ? RowCount() - 1 : RowCount();
    std::vector<std::vector<AnsiString>> records;
    for (std::size_t pos = 0; pos < text.size();) {
        records.push_back(ReadRecord(text, pos, d));
        // Checked after each record, so the row limit is tested long before the grid is resized
        // for a very large file.
        darfiles::CheckLoadRows(Int64(first) + Int64(records.size()) + FixedFooters(), FileName);
    }

    {
        TUpdateScope update(this);
        std::vector<AnsiString> footerTexts;
        if (replaceFooter)
            for (int c = 0; c < TotalColCount(); ++c) {
                // The footer texts are set aside and the cells cleared, because this row is about
                // to take the first record, which may have fewer fields than there are columns.
                footerTexts.push_back(GetCellEx(c, first));
                SetCellEx(c, first, "");
            }
        const int lastRow = first + int(records.size());
        // Room for the records and the fixed footers; even an empty file leaves one row.
        SetRowCountEx(std::max(lastRow + FixedFooters(), 1));
        int maxCols = 0;
        for (const auto& rec : records) maxCols = std::max(maxCols, int(rec.size()));
        const int cols = darfiles::ColCountForFile(*this, fc + maxCols);
        // Columns are only added: a narrow file does not shrink the grid.
        if (cols > ColCount()) SetColCountEx(cols);

        darfiles::TProgress progress(this);
        ImportNotification(isImportStart, -1);
        int r = first;
        for (std::size_t k = 0; k < records.size(); ++k, ++r) {
            ImportNotification(isImportNewRow, r);
            int c = fc;
            for (const AnsiString& f : records[k]) {
                // ReadRecord leaves coded line breaks in place; they are decoded here by the
                // coding TildeCSV selects, which must match the one used on writing.
                LoadCell(darfiles::FileCol(*this, c), r, TildeCSV ? RorArar::JavaToLineFeeds(f) : RorArar::CSVToLineFeeds(f));
                ++c;
            }
            progress.Step(double(k + 1), double(records.size()));
        }
        ImportNotification(isImportDone, -1);
        // The saved texts return to what is now the last row. Without Insert nothing was saved, so
        // the footer cells are emptied.
        if (footer && RowCount() > 0) {
            const int fRow = RowCount() - 1;
            for (int c = 0; c < TotalColCount(); ++c)
                SetCellEx(c, fRow, c < int(footerTexts.size()) ? footerTexts[c] : AnsiString());
        }
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}

// Gives the length of the longest line, not of the whole text: ab CR LF abcd counts 4 with
// multi-line cells on, and 2 with them off, when only the first line is measured.
int ZIzeDavudaVeda::MaxCharsInCol(int ACol) {
    int best = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const AnsiString t = SaveCell(ACol, r);
        std::size_t start = 0;
        for (;;) {
            const std::size_t e = t.find_first_of("\r\n", start);
            const std::size_t len = (e == AnsiString::npos ? t.size() : e) - start;
            best = std::max(best, int(len));
            if (e == AnsiString::npos || !FMultilinecells) break;
            start = e + ((t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ? 2 : 1);
        }
    }
    return best;
}

namespace {

// The lines of a cell text (CR LF, CR or LF).
std::vector<AnsiString> TextLines(const AnsiString& t) {
    std::vector<AnsiString> lines = darfiles::SplitLines(t);
    // At least one line is returned, so callers may take the first without a check.
    if (lines.empty()) lines.push_back(AnsiString());
    return lines;
}

AnsiString AlignPiece(const AnsiString& s, int width, Word alignment) {
    AnsiString r = s;
    if (alignment == taRightJustify) {
        // Left-aligned text comes back unpadded, and the caller fills up the column itself.
        if (int(r.size()) < width) r.insert(0, std::size_t(width - int(r.size())), ' ');
    } else if (alignment == taCenter) {
        // Spaces go in turn to the left and right, left first, so an odd one ends up on the left:
        // ab in width 5 gets two before and one after.
        while (int(r.size()) < width) {
            r.insert(0, 1, ' ');
            if (int(r.size()) < width) r += ' ';
        }
    }
    return r;
}

}  // namespace

void ZIzeDavudaVeda::SaveToASCIIInt(const AnsiString& FileName, bool Append) {
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    const int cols = ColCount() + h;
    // Widths as integers for every column: a text may be longer than 255 bytes, and there
    // may be more than 512 columns.
    std::vector<int> width(static_cast<std::size_t>(std::max(cols, TotalColCount())), 0);
    std::vector<int> colOf(static_cast<std::size_t>(cols));
    // Widths are measured for all columns before the first row is written, since each line needs
    // the final widths. They are indexed by store column, colOf by position in the file.
    for (int p = 0; p < cols; ++p) {
        colOf[p] = darfiles::FileCol(*this, p);
        width[colOf[p]] = MaxCharsInCol(colOf[p]);
    }
    AnsiString out;
    ExportNotification(esExportStart, -1);
    for (int r = 0; r < RowCount(); ++r) {
        ExportNotification(esExportNewRow, r);
        AnsiString line;
        std::vector<AnsiString> more;
        for (int p = 0; p < cols; ++p) {
            const int a = colOf[p];
            const AnsiString t = SaveCell(a, r);
            const Word al = Word(GetCellAlignment(a, r) & 0xFF);
            const std::vector<AnsiString> parts = TextLines(t);
            if (FMultilinecells && parts.size() > 1) {
                int indent = 0;
                for (int i = 0; i < a; ++i) indent += width[i] + 1;
                for (std::size_t k = 1; k < parts.size(); ++k) {
                    // The further lines of all multi-line cells in a row share these lines: the
                    // second line of each cell goes into more[0], the third into more[1].
                    if (more.size() < k) more.resize(k);
                    AnsiString& m = more[k - 1];
                    if (int(m.size()) < indent) m.append(std::size_t(indent - int(m.size())), ' ');
                    AnsiString piece = AlignPiece(parts[k], width[a], al);
                    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
                    m += piece;
                }
            }
            const AnsiString s = AlignPiece(parts[0], width[a], al);
            line += s;
            // Fills up to the column width plus one space, so neighbouring columns do not touch.
            if (width[a] >= int(s.size())) line.append(std::size_t(width[a] - int(s.size()) + 1), ' ');
        }
        out += line + "\r\n";
        for (const AnsiString& m : more) out += m + "\r\n";
    }
    ExportNotification(esExportDone, -1);
    darfiles::WriteWholeFile(FileName, out, Append, "Cannot create file ");
}

void ZIzeDavudaVeda::SaveToFixed(const AnsiString& FileName, TIntList* Widths) {
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    const int c0 = GetSaveStartCol(), c1 = GetSaveEndCol() + h;
    for (int c = c0; c <= c1; ++c)
        if (c - c0 >= Widths->Count()) Widths->Add(MaxCharsInCol(darfiles::FileCol(*this, c)) + 1);
    AnsiString out;
    ExportNotification(esExportStart, -1);
    for (int r = GetSaveStartRow(); r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = c0; c <= c1; ++c) {
            // A negative width counts as 0, so its column writes nothing and the padding length
            // below cannot go negative.
            const int w = std::max(0, Widths->GetInteger(c - c0));
            AnsiString t = darfiles::CutOnCharBoundary(SaveCell(darfiles::FileCol(*this, c), r), w);
            t.append(std::size_t(w - int(t.size())), ' ');
            out += t;
        }
        out += "\r\n";
    }
    ExportNotification(esExportDone, -1);
    darfiles::WriteWholeFile(FileName, out, false, "Cannot Create file ");
}

// Positions holds the 1-based start of each field and, as its last entry, the position after the
// last field: 1, 6, 11 means two fields, characters 1 to 5 and 6 to 10.
void ZIzeDavudaVeda::LoadFromFixed(const AnsiString& FileName, TIntList* Positions) {
    const int n = Positions->Count() - 1;
    // Checked before the file is read or the grid changed. The lengths below are differences
    // converted to an unsigned type, so a falling position would turn into a huge length.
    for (int k = 1; k <= n; ++k)
        if (Positions->GetInteger(k - 1) < 1 || Positions->GetInteger(k) <= Positions->GetInteger(k - 1))
            throw EDarAvodError("Field positions must start at 1 and increase");
    const std::vector<AnsiString> lines =
        darfiles::SplitLines(darfiles::ReadWholeFile(FileName, "File ", " not found"), darfiles::MaxLoadRows);
    darfiles::CheckLoadRows(Int64(GetSaveStartRow()) + Int64(lines.size()), FileName);
    {
        TUpdateScope update(this);
        if (n > 0) SetColCountEx(darfiles::ColCountForFile(*this, FixedCols() + n));
        int r = GetSaveStartRow();
        // Rows are only added; a short file leaves the rows below it in place.
        if (r + int(lines.size()) > RowCount()) SetRowCountEx(r + int(lines.size()));
        for (const AnsiString& line : lines) {
            int c = GetSaveStartCol();
            for (int k = 1; k <= n; ++k, ++c) {
                const std::size_t from = std::size_t(Positions->GetInteger(k - 1) - 1);
                const std::size_t len = std::size_t(Positions->GetInteger(k) - Positions->GetInteger(k - 1));
                // A line that ends before the field starts gives an empty field, and one that ends
                // inside it gives what is there.
                const AnsiString field = from < line.size() ? line.substr(from, len) : AnsiString();
                LoadCell(darfiles::FileCol(*this, c), r, Trim(field));
            }
            ++r;
        }
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}
