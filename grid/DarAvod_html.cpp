// The grid as an HTML table and as an XML record list, and XML files read into cells.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/DarAvod_files.h"
#include "grid/MiniHtml.h"
#include "grid/RorArar.h"
#include "platform/classes/XmlReader.h"
#include "platform/rtl/Cp949.h"
#include "platform/system/Windows.h"

namespace {

constexpr char Q = '"';

AnsiString Quoted(const AnsiString& s) { return AnsiString(1, Q) + s + AnsiString(1, Q); }

AnsiString HexColor(TColor c) {
    const COLORREF rgb = ColorToRGB(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                  unsigned((rgb >> 16) & 0xFF));
    return buf;
}

bool Contains(const AnsiString& s, const char* part) { return s.find(part) != AnsiString::npos; }

// Texts with "://" or "mailto:" become links (the href is not quoted).
AnsiString LinkCoding(const AnsiString& s, bool full) {
    if (Contains(s, "</")) return s;
    AnsiString r = s;
    std::size_t p = s.find("://");
    if (p != AnsiString::npos) r = "<a href=" + s + ">" + (full ? s : s.substr(p + 3, 255)) + "</a>";
    p = s.find("mailto:");
    if (p != AnsiString::npos) r = "<a href=" + s + ">" + (full ? s : s.substr(p + 7)) + "</a>";
    return r;
}

// A carriage return goes as a reference: a reader turns one written as it is into a line
// feed.
AnsiString XmlEscape(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '>': r += "&gt;"; break;
            case '<': r += "&lt;"; break;
            case '"': r += "&quot;"; break;
            case '\r': r += "&#13;"; break;
            default: r += c;
        }
    }
    return r;
}

// The first control character XML 1.0 has no way to write, not even as a reference (all
// below a space but TAB, LF and CR); npos when there is none. Trail bytes of code page 949
// are never below 0x41, so bytes are looked at one by one.
std::size_t BadXmlChar(const AnsiString& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return i;
    }
    return AnsiString::npos;
}

// An element name as XML takes it: not empty, no space or markup character, not starting
// with a digit, '-' or '.'. Characters beyond ASCII (Korean names) are letters.
bool IsXmlName(const AnsiString& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        if (u >= 0x80) continue;
        const bool letter = std::isalpha(u) || u == '_' || u == ':';
        if (i == 0 ? !letter : !(letter || std::isdigit(u) || u == '-' || u == '.')) return false;
    }
    return true;
}

}  // namespace

AnsiString ZIzeDavudaVeda::SaveToHTMLString() {
    THTMLSettings* hs = HTMLSettings();
    const int fc = SaveFixedCells ? 0 : FixedCols();
    const int fr = SaveFixedCells ? 0 : FixedRows();
    std::vector<AnsiString> lines;
    std::vector<AnsiString> classes;
    std::map<AnsiString, int> classOf;

    auto styleClass = [&](int j, int i, bool header) {
        TFont font;
        TBrush brush;
        font.SetColor(clNone);
        font.SetStyle(0);
        const bool fixed = j < FixedCols() || i < FixedRows();
        if (!fixed) brush.SetColor(clNone);
        TGridDrawState state;
        TColor colorTo = clNone;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        bool ww = false;
        GetVisualProperties(j, i, state, false, false, true, &brush, colorTo, &font, ha, va, ww);
        TColor back = header ? FixedColor() : brush.Color();
        AnsiString style;
        auto add = [&](const AnsiString& part) {
            if (!style.empty()) style += ";";
            style += part;
        };
        if (hs->SaveColor() && back != clNone) add("background-color: #" + HexColor(back));
        if (hs->SaveColor() && font.Color() != clNone) add("color: #" + HexColor(font.Color()));
        add("font-size:" + IntToStr(font.Size()) + "pt");
        if (font.Style() & fsItalic) add("font-style: italic");
        if (font.Style() & fsBold) add("font-weight: bold");
        add("font-family: " + font.Name());
        if (ha == taRightJustify) add("text-align: right");
        else if (ha == taCenter) add("text-align: center");
        add(va == vtaTop ? "vertical-align: top" : va == vtaCenter ? "vertical-align: middle" : "vertical-align: bottom");
        auto it = classOf.find(style);
        if (it != classOf.end()) return it->second;
        const int k = int(classes.size());
        classes.push_back(style);
        classOf[style] = k;
        return k;
    };
    auto spans = [&](int j, int i) {
        const TPoint sp = CellSpan(j, i);
        AnsiString a;
        if (sp.X > 0) a += " colspan=" + Quoted(IntToStr(sp.X + 1));
        if (sp.Y > 0) a += " rowspan=" + Quoted(IntToStr(sp.Y + 1));
        return a;
    };
    auto nowrap = [&](int j, int i) {
        bool ww = WordWrap();
        GetCellWordWrap(RemapCol(j), i, ww);
        return ww ? AnsiString() : AnsiString(" nowrap");
    };
    auto link = [&](const AnsiString& s) { return URLShow() ? LinkCoding(s, URLFull()) : s; };

    if (hs->XHTML()) {
        lines.push_back("<?xml version=" + Quoted("1.0") + " encoding=" + Quoted("UTF-8") + "?>");
        lines.push_back("<!DOCTYPE html PUBLIC " + Quoted("-//W3C//DTD XHTML 1.0 Strict//EN"));
        lines.push_back(Quoted("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd") + ">");
        lines.push_back("<html xmlns=" + Quoted("http://www.w3.org/1999/xhtml") + " xml:lang=" + Quoted("en") +
                        " lang=" + Quoted("en") + ">");
    }
    if (!hs->PrefixTag().empty()) lines.push_back(hs->PrefixTag());
    AnsiString table = "<table border=" + Quoted(IntToStr(hs->BorderSize())) + " cellspacing=" +
                       Quoted(IntToStr(hs->CellSpacing())) + " cellpadding=" + Quoted(IntToStr(hs->CellPadding())) + " ";
    if (!hs->TableStyle().empty()) table += " " + hs->TableStyle() + " ";
    table += " width=" + Quoted(IntToStr(hs->Width()) + "%") + ">";
    lines.push_back(table);

    TIntList* widths = hs->ColumnWidths();
    int firstBody = fr;
    const bool headerRow = FixedRows() > 0 && SaveFixedCells;
    if (headerRow) {
        lines.push_back("<tr>");
        for (int j = 0; j < ColCount(); ++j) {
            if (!IsBaseCell(j, 0)) continue;
            AnsiString text = link(RorArar::HTMLLineBreaks(SaveCell(RemapCol(j), 0)));
            if (text.empty()) text = "<br>";
            const AnsiString width = j < widths->Count() ? " width=" + IntToStr(widths->GetInteger(j)) : AnsiString();
            const int k = styleClass(j, 0, true);
            lines.push_back("<td class=" + Quoted("c" + IntToStr(k)) + spans(j, 0) + nowrap(j, 0) + width + ">" + text +
                            "</td>");
        }
        lines.push_back("</tr>");
        firstBody = 1;
    }
    ExportNotification(esExportStart, -1);
    for (int i = firstBody; i < RowCount(); ++i) {
        ExportNotification(esExportNewRow, i);
        lines.push_back("<tr>");
        for (int j = fc; j < ColCount(); ++j) {
            if (!IsBaseCell(j, i)) continue;
            AnsiString text = SaveCell(RemapCol(j), i);
            if (hs->ConvertSpecialChars()) text = FixMarkup(text);
            if (hs->NonBreakingText()) text = FixNonBreaking(text);
            text = link(RorArar::HTMLLineBreaks(text));
            const int k = styleClass(j, i, false);
            AnsiString width;
            if (!headerRow && j - fc < widths->Count()) width = " width=" + IntToStr(widths->GetInteger(j - fc));
            if (Trim(text).empty()) text = hs->XHTML() ? "<br/>" : "<br>";
            lines.push_back("<td class=" + Quoted("c" + IntToStr(k)) + spans(j, i) + nowrap(j, i) + width + ">" + text +
                            "</td>");
        }
        lines.push_back("</tr>");
    }
    ExportNotification(esExportDone, -1);
    lines.push_back("</table>");
    if (!hs->SuffixTag().empty()) lines.push_back(hs->SuffixTag());
    if (hs->XHTML()) lines.push_back("</html>");

    AnsiString out = "<style>\r\n";
    for (std::size_t k = 0; k < classes.size(); ++k) out += ".c" + IntToStr(int(k)) + " {" + classes[k] + "}\r\n";
    out += "</style>\r\n";
    for (const AnsiString& l : lines) out += l + "\r\n";
    // XHTML says UTF-8 in its declaration, so it is written in UTF-8.
    if (hs->XHTML()) out = cp949::ToUtf8(out);
    return out;
}

void ZIzeDavudaVeda::OutputToHTML(const AnsiString& FileName, bool Append) {
    THTMLSettings* hs = HTMLSettings();
    AnsiString out;
    bool header = false;
    if (!hs->HeaderFile().empty() && FileExists(hs->HeaderFile())) {
        try {
            for (const AnsiString& l : darfiles::SplitLines(darfiles::ReadWholeFile(hs->HeaderFile(), "")))
                out += l + "\r\n";
            header = true;
        } catch (const EDarAvodError&) {
        }
    }
    // Without a header, readers would take the text for their own code page.
    if (!header && !hs->XHTML() && !Append)
        out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">\r\n";
    out += SaveToHTMLString() + "\r\n";
    if (!hs->FooterFile().empty() && FileExists(hs->FooterFile())) {
        try {
            for (const AnsiString& l : darfiles::SplitLines(darfiles::ReadWholeFile(hs->FooterFile(), "")))
                out += l + "\r\n";
        } catch (const EDarAvodError&) {
        }
    }
    darfiles::WriteWholeFile(FileName, out, Append, "Cannot Create file ");
    if (hs->AutoPreview()) ShellExecute(nullptr, "open", FileName, "", "", SW_SHOWNORMAL);
}

void ZIzeDavudaVeda::SaveToXML(const AnsiString& FileName, const AnsiString& ListDescr,
                               const AnsiString& RecordDescr, TStrings* FieldDescr) {
    auto refuse = [&](const AnsiString& why) {
        throw EDarAvodError("Cannot save " + FileName + ": " + why);
    };
    auto checkName = [&](const AnsiString& name) {
        if (!IsXmlName(name)) refuse("\"" + name + "\" cannot name an XML element");
    };
    checkName(ListDescr);
    checkName(RecordDescr);
    const int c0 = GetSaveStartCol();
    std::vector<AnsiString> names;
    for (int c = c0; c <= GetSaveEndCol(); ++c) {
        names.push_back(FieldDescr && c - c0 < FieldDescr->Count() ? FieldDescr->Strings(c - c0)
                                                                     : "FIELD" + IntToStr(c - c0));
        checkName(names.back());
    }
    AnsiString out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<" + ListDescr + ">\r\n";
    ExportNotification(esExportStart, -1);
    for (int r = GetSaveStartRow(); r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        out += "<" + RecordDescr + ">\r\n";
        // Every column has its element, an empty cell (or one a merge covers) an empty one:
        // a reader that places fields by their order finds each in its column.
        for (int c = c0; c <= GetSaveEndCol(); ++c) {
            const int a = RemapCol(c);
            const AnsiString text = IsBaseCell(a, r) ? SaveCell(a, r) : AnsiString();
            const std::size_t bad = BadXmlChar(text);
            if (bad != AnsiString::npos) {
                ExportNotification(esExportFail, r);
                refuse(Format("the cell at column %d, row %d holds the control character 0x%s, which XML cannot carry",
                              c, r, IntToHex(Byte(text[bad]), 2)));
            }
            const AnsiString& name = names[std::size_t(c - c0)];
            out += "<" + name + ">" + XmlEscape(text) + "</" + name + ">\r\n";
        }
        out += "</" + RecordDescr + ">\r\n";
    }
    out += "</" + ListDescr + ">\r\n";
    ExportNotification(esExportDone, -1);
    // The declaration says UTF-8, so the texts are written in it.
    darfiles::WriteWholeFile(FileName, cp949::ToUtf8(out), false, "Cannot Create file ");
}

namespace {

// The deepest nesting of elements a grid file may have: nested rows put each level a column
// further right, so no file the grid can hold is deeper than its columns.
constexpr int MaxXmlDepth = darfiles::MaxLoadCols;

// The reader's parse error as the loader raises it; a document it refuses is refused with
// the reason, as the grid's limits are.
[[noreturn]] void ThrowParseError(const zvxml::TXmlPullReader& xml, const AnsiString& FileName) {
    if (xml.Refusal == zvxml::TXmlPullReader::rfEntities)
        throw EDarAvodError(Format("Cannot load %s: a grid file declares no entities (line %d)", FileName, xml.ErrorLine));
    if (xml.Refusal == zvxml::TXmlPullReader::rfAttributes)
        throw EDarAvodError(
            Format("Cannot load %s: a grid file declares no default attributes (line %d)", FileName, xml.ErrorLine));
    if (xml.Refusal == zvxml::TXmlPullReader::rfDepth)
        throw EDarAvodError(Format("Cannot load %s: its elements nest deeper than %d levels (line %d)", FileName,
                                   MaxXmlDepth, xml.ErrorLine));
    throw Exception("XMLDOM Parsing error " + IntToStr(xml.ErrorCode) + " on line " + IntToStr(xml.ErrorLine));
}

}  // namespace

void ZIzeDavudaVeda::LoadFromXML(const AnsiString& FileName, bool NestedRows) {
    if (!FileExists(FileName)) throw Exception("XML file not found");
    const int fc = FixedCols(), fr = FixedRows();
    auto openReader = [&](zvxml::TXmlPullReader& xml) {
        if (!xml.OpenFile(FileName)) ThrowParseError(xml, FileName);
        xml.MaxDepth = MaxXmlDepth;
        xml.KeepBlankText = true;
    };
    auto blank = [](const AnsiString& t) { return t.find_first_not_of(" \t\r\n") == AnsiString::npos; };
    // What an element is depends on what it holds: text alone makes it a cell of that text,
    // white space included (a cell of one space); one element and no other text makes it a
    // cell of the texts below; more make it a node walked child by child. A first pass finds
    // that for every element below the document element, two bits each in document order,
    // so that the walks below take each element as it comes and hold no part of the
    // document.
    enum : std::uint8_t { ckNone, ckText, ckOne, ckMany };
    std::vector<std::uint8_t> kinds;  // four elements a byte
    Int64 elements = 0;
    auto kindOf = [&](Int64 k) { return (kinds[std::size_t(k >> 2)] >> ((k & 3) * 2)) & 3; };
    {
        zvxml::TXmlPullReader xml;
        openReader(xml);
        struct TCounted {
            Int64 index;
            int children = 0;  // elements and runs of text that is not blank, at most 2
            bool lastWasText = false;
            bool hasElement = false;
            bool hasText = false;
        };
        std::vector<TCounted> stack;
        bool inRoot = false;
        for (bool done = false; !done;) {
            const zvxml::TXmlPullReader::TToken t = xml.Next();
            if (t == zvxml::TXmlPullReader::xtError) ThrowParseError(xml, FileName);
            if (t == zvxml::TXmlPullReader::xtEndDocument) break;
            if (!inRoot) {
                inRoot = t == zvxml::TXmlPullReader::xtStartElement;
                continue;
            }
            if (t == zvxml::TXmlPullReader::xtStartElement) {
                if (!stack.empty()) {
                    stack.back().children = std::min(stack.back().children + 1, 2);
                    stack.back().lastWasText = false;
                    stack.back().hasElement = true;
                }
                if ((elements & 3) == 0) kinds.push_back(0);
                stack.push_back({elements++});
            } else if (t == zvxml::TXmlPullReader::xtText) {
                if (stack.empty()) continue;
                stack.back().hasText = true;
                // Text split by a comment is one, and blank text is no child of its own.
                if (stack.back().lastWasText || blank(xml.Text)) continue;
                stack.back().children = std::min(stack.back().children + 1, 2);
                stack.back().lastWasText = true;
            } else if (stack.empty()) {
                done = true;  // the document element's end
            } else {
                const TCounted& e = stack.back();
                int kind = ckNone;
                if (e.hasElement) kind = e.children > 1 ? ckMany : ckOne;
                // A record holding white space alone is an empty record, laid out.
                else if (e.hasText && (e.children > 0 || stack.size() > 1)) kind = ckText;
                kinds[std::size_t(e.index >> 2)] |= std::uint8_t(kind << ((e.index & 3) * 2));
                stack.pop_back();
            }
        }
    }
    // Then twice: first only to count the rows and columns, so that a document the grid
    // cannot hold is refused before the grid changes, and as soon as it passes a limit.
    int cols = 1;  // the columns the document fills, found by the first walk
    Int64 fileRows = fr + 1;  // and the rows
    auto walk = [&](bool write) {
        zvxml::TXmlPullReader xml;
        openReader(xml);
        Int64 row = 0, rows = fr + 1;
        int column = 0, depth = 1;
        // Without nested rows a cell goes to the column of its name: the first record that
        // has a name (its n-th element of that name, for names a record repeats) gives it
        // the next column, and every record after puts that name's cells there, so a record
        // that leaves a field out or adds one of its own moves no other.
        std::map<AnsiString, int> columnOf;
        std::map<AnsiString, int> seenInRecord;
        auto placeOf = [&](const AnsiString& key) {
            const int n = seenInRecord[key]++;
            const auto [it, added] = columnOf.try_emplace(key + "#" + IntToStr(n), int(columnOf.size()));
            return it->second;
        };
        // The cell's name heads its column; Key (its name, "@" before an attribute's) finds
        // the column.
        auto put = [&](const AnsiString& name, const AnsiString& text, const AnsiString& key) {
            const int at = NestedRows ? column : placeOf(key);
            if (row + fr < 0) row = -fr;  // a row above the grid is never written
            rows = std::max(rows, row + fr + 1);
            if (write) {
                if (at + fc >= ColCount()) SetColCountEx(at + fc + 1);
                if (row + fr >= RowCount()) SetRowCountEx(int(row + fr + 1));
                // The document's columns are the shown ones, as its writer's are.
                const int a = darfiles::FileCol(*this, at + fc, false);
                if (SaveFixedCells && GetCellEx(a, 0).empty()) LoadCell(a, 0, name);
                LoadCell(a, int(row + fr), text);
            } else {
                darfiles::CheckLoadRows(rows, FileName);
                darfiles::CheckLoadCols(Int64(at) + fc + 1, FileName);
                cols = std::max(cols, at + 1);
            }
            ++column;
        };
        // A node's attributes; true when they moved the walk to a new row.
        using TAttributes = std::vector<std::pair<AnsiString, AnsiString>>;
        auto attributes = [&](const TAttributes& list) {
            for (const auto& [name, value] : list) put(name, value, "@" + name);
            if (!NestedRows || list.empty()) return false;
            ++row;
            column = depth;
            return true;
        };
        // An open element: a cell gathers the texts of all below it; below a cell, elements
        // add only their texts.
        struct TOpen {
            AnsiString name;
            bool cell = false;
            int kind = ckNone;
        };
        std::vector<TOpen> stack;
        std::size_t cellAt = std::size_t(-1);  // the open cell's place in the stack
        AnsiString cellText;
        // A record of one field is a cell of its own name, and finds its column by the
        // field's name, as the records of more fields do.
        AnsiString cellKey;
        Int64 element = 0;
        // The document element's children are the records.
        int record = 0;
        bool lastRecordText = false;
        auto startRecord = [&](bool hasAttributes) {
            column = 0;
            depth = 1;
            seenInRecord.clear();
            if (NestedRows && record == 0 && !hasAttributes) row = -1;
        };
        auto endRecord = [&] {
            if (!NestedRows) ++row;
            ++record;
            // Empty records take rows too.
            if (!write) darfiles::CheckLoadRows(std::max(rows, row + fr), FileName);
        };
        bool inRoot = false, done = false;
        while (!done) {
            const zvxml::TXmlPullReader::TToken t = xml.Next();
            if (t == zvxml::TXmlPullReader::xtError) ThrowParseError(xml, FileName);
            if (t == zvxml::TXmlPullReader::xtEndDocument) break;
            if (!inRoot) {
                inRoot = t == zvxml::TXmlPullReader::xtStartElement;
                continue;
            }
            if (t == zvxml::TXmlPullReader::xtStartElement) {
                const int kind = element < elements ? kindOf(element) : ckNone;
                ++element;
                if (cellAt < stack.size()) {
                    if (cellAt == 0 && stack.size() == 1) cellKey = xml.Name;
                    stack.push_back({xml.Name, false, kind});
                    continue;
                }
                if (stack.empty()) {
                    lastRecordText = false;
                    startRecord(!xml.Attributes.empty());
                }
                const bool moved = attributes(xml.Attributes);
                if (kind == ckMany) {
                    if (NestedRows && !moved) ++row;
                    ++depth;  // never lowered
                } else if (kind != ckNone) {
                    cellAt = stack.size();
                    cellText.clear();
                    cellKey = xml.Name;
                } else if (stack.size() == 1 && xml.Attributes.empty()) {
                    put(xml.Name, AnsiString(), xml.Name);  // a record's empty field
                }
                stack.push_back({xml.Name, kind != ckNone && kind != ckMany, kind});
            } else if (t == zvxml::TXmlPullReader::xtText) {
                if (!stack.empty()) {
                    // Blank text is a cell's own only in an element that holds text alone;
                    // elsewhere it lays the elements out.
                    if (cellAt < stack.size() && (stack.back().kind == ckText || !blank(xml.Text))) cellText += xml.Text;
                    continue;
                }
                // Text beside the records is a record that adds nothing.
                if (blank(xml.Text)) continue;
                if (!lastRecordText) {
                    startRecord(false);
                    endRecord();
                }
                lastRecordText = true;
            } else if (stack.empty()) {
                done = true;  // the document element's end
            } else {
                const TOpen e = std::move(stack.back());
                stack.pop_back();
                if (e.cell) {
                    cellAt = std::size_t(-1);
                    put(e.name, cellText, cellKey);
                    cellText.clear();
                }
                if (stack.empty()) endRecord();
            }
        }
        if (!write) fileRows = rows;
    };
    walk(false);
    {
        TUpdateScope update(this);
        // A cell the file does not hold is empty after the load, whatever the grid held
        // there before; the fixed cells keep their texts, and so do the hidden columns that
        // stay hidden (a lowered count brings back those behind its first column).
        const int keptHidden = fc + cols < ColCount() ? RemapCol(fc + cols) : TotalColCount();
        // The fixed columns are the shown ones left of fc, a real column hidden among them
        // or not.
        auto clearRows = [&](int from, int to) {
            for (int r = from; r < std::min(to, StoredRows()); ++r)
                for (int c = 0; c < std::min(TotalColCount(), StoredCols(r)); ++c)
                    if (RemapColInv(c) >= fc && !(c < keptHidden && IsHiddenColumn(c)) && !GetGridCell(c, r).empty())
                        SetGridCell(c, r, AnsiString());
        };
        const int oldRows = RowCount();
        clearRows(fr, oldRows);
        SetColCountEx(fc + cols);
        // The file holds the shown rows, as it was written: set at once to its rows, the
        // count leaves the hidden rows where they are when it stays, as the other loads do.
        SetRowCountEx(int(fileRows));
        // Rows back from behind the old count hold what they held there.
        clearRows(std::max(oldRows, fr), RowCount());
        walk(true);
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}
