// The grid's text readers: byte 0 picks the reader, the rest is its input. 0 the text
// format on a stream, 1 the text format as a file, 2 delimited text (guessed delimiter),
// 3 an XML file (flat, then nested), 4 pasted text into an editable grid.
#include <stdexcept>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "grid/DarAvod.h"
#include "platform/classes/XmlReader.h"
#include "platform/controls/Clipbrd.h"

namespace {

std::vector<AnsiString> Texts(ZIzeDavudaVeda& g) {
    std::vector<AnsiString> t{IntToStr(g.ColCount()), IntToStr(g.RowCount())};
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) t.push_back(g.GetCellEx(c, r));
    return t;
}

void Fill(ZIzeDavudaVeda& g) {
    g.SetColCount(4);
    g.SetRowCount(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) g.SetCellEx(c, r, IntToStr(c) + ":" + IntToStr(r));
}

bool Big(ZIzeDavudaVeda& g) { return Int64(g.RowCount()) * g.ColCount() > 20000; }

// Loads an XML file into a filled grid: a refused or broken document must leave it as it was.
// True when it loaded.
bool LoadXml(ZIzeDavudaVeda& g, const AnsiString& File, bool NestedRows) {
    Fill(g);
    const std::vector<AnsiString> before = Texts(g);
    try {
        g.LoadFromXML(File, NestedRows);
        return true;
    } catch (const Exception&) {
        if (Texts(g) != before) throw std::logic_error("a refused XML file changed the grid");
        return false;
    }
}

// What an XML load gave saves and loads back to the same cells (the save may refuse a cell
// it cannot carry; then there is nothing to compare).
void XmlRoundTrip(ZIzeDavudaVeda& g) {
    if (Big(g)) return;
    const AnsiString out = zvfuzz::InputFile("out.xml", nullptr, 0);
    g.SaveFixedCells = false;
    try {
        g.SaveToXML(out, "list", "rec", nullptr);
    } catch (const EDarAvodError&) {
        return;
    }
    ZIzeDavudaVeda again(nullptr);
    again.SaveFixedCells = false;
    again.LoadFromXML(out, false);
    if (again.ColCount() != g.ColCount() || again.RowCount() != g.RowCount())
        throw std::logic_error("XML does not round-trip its counts");
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        for (int c = g.FixedCols(); c < g.ColCount(); ++c)
            if (again.GetCellEx(c, r) != g.GetCellEx(c, r)) throw std::logic_error("XML does not round-trip a cell");
}

// A stream saved with a column hidden loads the shown columns, each in its place.
void HiddenColumnRoundTrip(ZIzeDavudaVeda& g) {
    if (g.ColCount() < 3) return;
    g.HideColumn(1);
    TStringStream out;
    g.SaveToStream(&out);
    ZIzeDavudaVeda again(nullptr);
    TStringStream back(out.DataString());
    again.LoadFromStream(&back);
    if (again.ColCount() != g.ColCount()) throw std::logic_error("a hidden column changes the stream's columns");
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            if (again.GetCellEx(c, r) != g.GetCellEx(g.RemapCol(c), r))
                throw std::logic_error("a stream with a hidden column moves a cell");
}

}  // namespace

int ZvFuzzGridTextInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 5;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    ZIzeDavudaVeda grid(nullptr);
    Fill(grid);
    const std::vector<AnsiString> before = Texts(grid);
    try {
        switch (kind) {
            case 0: {
                TStringStream in(body);
                try {
                    grid.LoadFromStream(&in);
                } catch (const EDarAvodError&) {
                    // a refused header must leave the grid as it was
                    if (Texts(grid) != before) throw std::logic_error("a refused stream changed the grid");
                    return 0;
                }
                if (in.Position() > in.Size()) throw std::logic_error("stream left past its end");
                if (Big(grid)) return 0;
                // what loaded saves and loads again to the same cells
                TStringStream out;
                grid.SaveToStream(&out);
                ZIzeDavudaVeda again(nullptr);
                TStringStream back(out.DataString());
                again.LoadFromStream(&back);
                if (Texts(again) != Texts(grid)) throw std::logic_error("text stream does not round-trip");
                // and over a filled grid to the same cells: none of its old texts stays
                ZIzeDavudaVeda over(nullptr);
                Fill(over);
                TStringStream backOver(out.DataString());
                over.LoadFromStream(&backOver);
                if (Texts(over) != Texts(grid)) throw std::logic_error("a text stream leaves old texts");
                HiddenColumnRoundTrip(grid);
                break;
            }
            case 1:
                try {
                    grid.LoadFromFile(zvfuzz::InputFile("in.txt", data + 1, size - 1));
                } catch (const EDarAvodError&) {
                    if (Texts(grid) != before) throw std::logic_error("a refused file changed the grid");
                }
                break;
            case 2: {
                grid.SetMultilinecells(true);
                grid.LoadFromCSV(zvfuzz::InputFile("in.csv", data + 1, size - 1));
                if (Big(grid)) return 0;
                // what loaded is written and read back to the same cells
                const AnsiString out = zvfuzz::InputFile("out.csv", nullptr, 0);
                grid.Delimiter = ';';
                grid.SaveToCSV(out);
                ZIzeDavudaVeda again(nullptr);
                again.SetMultilinecells(true);
                again.SetColCount(1);
                again.SetRowCount(1);
                again.Delimiter = ';';
                again.LoadFromCSV(out);
                for (int r = 0; r < grid.RowCount(); ++r)
                    for (int c = 0; c < grid.ColCount(); ++c)
                        if (grid.GetCellEx(c, r) != again.GetCellEx(c, r))
                            throw std::logic_error("CSV does not round-trip");
                break;
            }
            case 3: {
                const AnsiString f = zvfuzz::InputFile("in.xml", data + 1, size - 1);
                for (bool nestedRows : {false, true}) {
                    ZIzeDavudaVeda g(nullptr);
                    if (LoadXml(g, f, nestedRows)) XmlRoundTrip(g);
                }
                break;
            }
            case 4: {
                grid.SetOptions(grid.Options() + TGridOptions{goEditing});
                const int n = grid.PasteText(1, 1, body);
                const TPoint sz = grid.PasteSize(body);
                if (n < 0 || sz.X < 0 || sz.Y < 0) throw std::logic_error("negative paste count");
                if (Big(grid)) return 0;
                // The grid's copy of what was pasted pastes back into the same cells, unless a
                // cell holds markup or rich text, which the copy gives as plain text.
                const std::vector<AnsiString> pasted = Texts(grid);
                for (const AnsiString& t : pasted)
                    if (t.find("</") != AnsiString::npos || t.find("{\\") != AnsiString::npos) return 0;
                TMemoryClipboardScope clipboard;
                grid.CopyFunc(TGridRect{0, 0, grid.ColCount() - 1, grid.RowCount() - 1}, false);
                ZIzeDavudaVeda again(nullptr);
                again.SetColCount(grid.ColCount());
                again.SetRowCount(grid.RowCount());
                again.Navigation()->SetAllowClipboardAlways(true);  // the fixed cells too
                again.PasteText(0, 0, Clipboard()->AsText());
                if (Texts(again) != pasted) throw std::logic_error("copied cells do not paste back");
                break;
            }
        }
    } catch (const std::logic_error&) {
        throw;
    } catch (const Exception&) {
        // the readers' own errors are expected
    }
    return 0;
}

int ZvFuzzGridFixedInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Byte 0 gives the number of field positions (0..7) that follow, one byte each.
    const std::size_t n = std::min<std::size_t>(data[0] % 8, size - 1);
    TIntList positions(0, 0);
    for (std::size_t k = 0; k < n; ++k) positions.Add(data[1 + k]);
    ZIzeDavudaVeda grid(nullptr);
    Fill(grid);
    const std::vector<AnsiString> before = Texts(grid);
    try {
        grid.LoadFromFixed(zvfuzz::InputFile("in.txt", data + 1 + n, size - 1 - n), &positions);
    } catch (const EDarAvodError&) {
        if (Texts(grid) != before) throw std::logic_error("a refused fixed-width file changed the grid");
        return 0;
    }
    // Each field read is at most as wide as its positions make it (cells the file did not
    // reach keep what Fill put there).
    for (int k = 1; k < int(n); ++k) {
        const int width = positions.GetInteger(k) - positions.GetInteger(k - 1);
        const int c = grid.GetSaveStartCol() + k - 1;
        for (int r = grid.GetSaveStartRow(); r < grid.RowCount(); ++r) {
            const AnsiString cell = grid.GetCellEx(c, r);
            if (int(cell.size()) > width && cell != IntToStr(c) + ":" + IntToStr(r))
                throw std::logic_error("a field wider than its positions");
        }
    }
    return 0;
}

int ZvFuzzGridXmlInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Byte 0: bit 0 nested rows; bits 1-7 a depth bound for the reader alone (0: none).
    const bool nestedRows = data[0] & 1;
    const int maxDepth = data[0] >> 1;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The reader: no element past the depth bound, an error always with its code, and no
    // text longer than the bytes it came from could make (a character reference or an
    // encoding may widen a byte to two in code page 949, nothing more).
    {
        zvxml::TXmlPullReader xml;
        xml.MaxDepth = maxDepth;
        xml.OpenBytes(body);
        int depth = 0;
        std::size_t texts = 0;
        for (;;) {
            const zvxml::TXmlPullReader::TToken t = xml.Next();
            if (t == zvxml::TXmlPullReader::xtEndDocument) break;
            if (t == zvxml::TXmlPullReader::xtError) {
                if (xml.ErrorCode == 0) throw std::logic_error("an XML error without its code");
                if (xml.Refusal == zvxml::TXmlPullReader::rfDepth && (maxDepth == 0 || depth < maxDepth))
                    throw std::logic_error("refused as too deep above the bound");
                break;
            }
            if (t == zvxml::TXmlPullReader::xtStartElement) {
                if (++depth > maxDepth && maxDepth > 0) throw std::logic_error("an element past the depth bound");
                for (const auto& a : xml.Attributes) texts += a.first.size() + a.second.size();
            } else if (t == zvxml::TXmlPullReader::xtEndElement) {
                --depth;
            } else {
                texts += xml.Text.size();
            }
            if (texts > 2 * body.size()) throw std::logic_error("the document's texts outgrow its bytes");
        }
    }
    // The whole tree: loaded, or an error with its code.
    {
        zvxml::TXmlDocument doc;
        const bool loaded = doc.LoadFromBytes(body);
        if (loaded != (doc.DocumentElement() != nullptr)) throw std::logic_error("a document loaded without its element");
        if (!loaded && doc.ErrorCode == 0) throw std::logic_error("a document refused without its code");
        if (loaded && doc.DocumentElement()->Text().size() > 2 * body.size())
            throw std::logic_error("the document's texts outgrow its bytes");
    }
    // The grid's load: a refusal changes nothing; what loads holds no more text than the
    // document's bytes (each element's name heads its column at most once).
    const AnsiString f = zvfuzz::InputFile("in.xml", data + 1, size - 1);
    ZIzeDavudaVeda g(nullptr);
    if (!LoadXml(g, f, nestedRows)) return 0;
    std::size_t held = 0;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) held += g.GetCellEx(c, r).size();
    if (held > 4 * body.size() + 1024) throw std::logic_error("the grid holds more than the file could give");
    XmlRoundTrip(g);
    return 0;
}
