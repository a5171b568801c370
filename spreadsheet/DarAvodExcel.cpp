#include "spreadsheet/DarAvodExcel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/UBiffNumFormat.h"

using namespace DreMessages;

namespace {

// Sizes round halves to even, as every size of the import does.
int Scaled(long double size, long double unit, long double zoom) { return int(Round(double(size / unit * zoom))); }

// A palette colour for an index of 1..55, else the fallback.
TColor PaletteColour(TWorkbookFile& wb, Integer index, TColor fallback) {
    return index >= 1 && index <= 55 ? TColor(wb.GetColorPalette(Byte(index))) : fallback;
}

// The background of a cell without a fill.
constexpr TColor White = 0xFFFFFF;

TColor BackgroundColour(TWorkbookFile& wb, const TDreFormat& f) {
    if (f.FillPattern.Pattern == 1) return White;
    return PaletteColour(wb, f.FillPattern.FgColorIndex, White);
}

bool IsText(const TBiffVariant& v) {
    return std::holds_alternative<WideString>(v) || std::holds_alternative<AnsiString>(v);
}

// The texts of numbers and shared strings met lately, in code page form: a number by its
// format and the value's bits, a shared string by its entry. A column of dates, marks or
// class names shows a few values many times, and a value met again is copied instead of
// rendered and converted again. A slot holds the last value that fell in it. One table
// serves every format and column of a sheet: each table's slots are all touched soon, and
// fresh memory costs a fault a page.
class TShownTexts {
public:
    static constexpr int SlotBits = 11;
    static constexpr std::size_t MaxText = 20;
    enum class TKind : std::uint8_t { None, Real, Integer, SharedText };

    // The kept text of the value (a double or an integer by its bits, a shared string by its
    // entry) under the format (its XF), or false.
    bool Find(int xf, TKind kind, std::uint64_t bits, AnsiString& out) const {
        const TSlot& s = slots_[Index(xf, bits)];
        if (s.Kind != kind || s.Bits != bits || s.Format != xf) return false;
        // A column's texts are mostly of one size: the string is then only written over.
        if (out.size() != s.Size) out.resize(s.Size);
        std::memcpy(out.data(), s.Text, s.Size);
        return true;
    }
    // Keeps the text when it fits a slot.
    void Keep(int xf, TKind kind, std::uint64_t bits, const AnsiString& text) {
        if (text.size() > MaxText || xf < 0 || xf > 0xFFFF) return;
        TSlot& s = slots_[Index(xf, bits)];
        s.Bits = bits;
        s.Format = std::uint16_t(xf);
        s.Kind = kind;
        s.Size = std::uint8_t(text.size());
        std::memcpy(s.Text, text.data(), text.size());
    }

private:
    struct TSlot {
        std::uint64_t Bits = 0;
        std::uint16_t Format = 0;
        TKind Kind = TKind::None;
        std::uint8_t Size = 0;
        char Text[MaxText];
    };
    static std::size_t Index(int xf, std::uint64_t bits) {
        const std::uint64_t key = bits ^ (std::uint64_t(unsigned(xf)) * 0xD6E8FEB86659FD93ull);
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
    }
    TSlot slots_[std::size_t(1) << SlotBits];
};

// Whether texts are worth keeping: while they are met again often enough. Values that seldom
// come again are not kept, so a column of distinct values pays a look-up a cell for a while
// only.
struct TKeepRate {
    bool Keep = true;
    int Asked = 0, Found = 0;
    void Count(bool found) {
        ++Asked;
        if (found) ++Found;
        else if (Asked >= 1024 && Found * 4 < Asked) Keep = false;
    }
};

// What the import needs of one cell format, worked out once per sheet: the number format
// read into its steps, whether it shows a date or a time, and the font and fill as the grid
// takes them.
struct TImportFormat {
    TImportFormat(TWorkbookFile& wb, TDreFormat format)
        : Format(std::move(format)),
          Number(Format.Format),
          FontName(cp949::FromWide(Format.Font.Name)),
          FontColour(PaletteColour(wb, Format.Font.ColorIndex, clBlack)),
          Background(BackgroundColour(wb, Format)) {
        Number.HasDateTime(HasDate, HasTime);
        TextAsIs = Number.ShowsTextAsItIs();
    }
    TDreFormat Format;
    TBiffNumFormat Number;
    AnsiString FontName;
    TColor FontColour, Background;
    bool HasDate = false, HasTime = false;
    bool TextAsIs = false;
    // Its numbers' texts are kept (TShownTexts) while they are met again often enough.
    TKeepRate Shown;
};

// A text's line breaks, eight bytes at a time: a byte is 10 or 13 when x ^ that byte has a
// zero byte.
bool HasLineBreak(const AnsiString& s) {
    const std::size_t n = s.size();
    const char* p = s.data();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] == '\n' || p[i] == '\r') return true;
        return false;
    }
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto any = [&](std::size_t at) {
        std::uint64_t x;
        std::memcpy(&x, p + at, 8);
        const std::uint64_t lf = x ^ (ones * '\n'), cr = x ^ (ones * '\r');
        return (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
    };
    for (std::size_t at = 0; at + 8 <= n; at += 8)
        if (any(at)) return true;
    return n % 8 != 0 && any(n - 8);
}

}  // namespace

// However a call ends, its file object is closed and disconnected; failures of either are
// not the caller's concern.
void TDarAvodExcelIO::CloseQuietly(TWorkbookFile& wb) {
    try {
        wb.CloseFile();
    } catch (...) {
    }
    try {
        wb.Disconnect();
    } catch (...) {
    }
}

// ---- Pictures -------------------------------------------------------------------------------

std::unique_ptr<TGraphic> SaveImgStreamToGraphic(TStream* Stream, TBiffImgTypes ImageType) {
    std::unique_ptr<TGraphic> graphic;
    if (ImageType == xli_Jpeg) {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->SetPerformance(jpBestQuality);
        graphic = std::move(jpeg);
    } else if (ImageType == xli_Bmp) {
        graphic = std::make_unique<TBitmap>();
    } else {
        return nullptr;
    }
    graphic->LoadFromStream(Stream);
    return graphic;
}

void LoadWmf(TStream*, TGraphic*) {}

// ---- Options --------------------------------------------------------------------------------

void TZEGIOOptions::Assign(TPersistent* Source) {
    if (auto* o = dynamic_cast<TZEGIOOptions*>(Source)) {
        ImportCellProperties = o->ImportCellProperties;
        ImportCellFormats = o->ImportCellFormats;
        ImportCellSizes = o->ImportCellSizes;
        ImportImages = o->ImportImages;
    }
}

// ---- Component ------------------------------------------------------------------------------

TDarAvodExcelIO::TDarAvodExcelIO(TComponent* AOwner)
    : TComponent(AOwner), options_(std::make_unique<TZEGIOOptions>()) {}

TDarAvodExcelIO::~TDarAvodExcelIO() = default;

void TDarAvodExcelIO::SezIzeDavudaVeda(ZIzeDavudaVeda* Grid) {
    grid_ = Grid;
    workbook_ = nullptr;
    if (Grid) Grid->FreeNotification(this);
}

void TDarAvodExcelIO::SetDarAvodWorkbook(TDarAvodWorkbook* Workbook) {
    workbook_ = Workbook;
    grid_ = nullptr;
    if (Workbook) Workbook->FreeNotification(this);
}

void TDarAvodExcelIO::SetAdapter(TWorkbookAdapter* Adapter) {
    adapter_ = Adapter;
    if (Adapter) Adapter->FreeNotification(this);
}

void TDarAvodExcelIO::SetZoom(int v) { zoom_ = std::clamp(v, 10, 400); }

void TDarAvodExcelIO::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == adapter_) adapter_ = nullptr;
    if (AComponent == grid_) grid_ = nullptr;
    if (AComponent == workbook_) workbook_ = nullptr;
}

std::unique_ptr<TWorkbookFile> TDarAvodExcelIO::MakeFile() {
    if (adapter_) return std::unique_ptr<TWorkbookFile>(adapter_->GetWorkbook());
    return std::make_unique<TBiffFile>();
}

void TDarAvodExcelIO::OpenByExtension(TWorkbookFile& Workbook, const AnsiString& FileName) {
    const AnsiString ext = UpperCase(ExtractFileExt(FileName));
    if (ext != ".CSV" && ext != ".TXT") return Workbook.OpenFile(FileName);
    TFileStream text(FileName, fmOpenRead);
    Workbook.NewFile(3);
    LoadFromTextDelim(&text, Workbook, ext == ".CSV" ? FormatSettings().ListSeparator : '\t', 1, 1, {});
}

// ---- Import driver --------------------------------------------------------------------------

void TDarAvodExcelIO::XLSImport(const AnsiString& FileName) {
    Import(FileName, -1, WideString());
    if (workbook_) workbook_->SetActiveSheet(0);
}

void TDarAvodExcelIO::XLSImport(const AnsiString& FileName, const WideString& SheetName) {
    if (SheetName.empty()) throw Exception(Format(ErrInvalidSheetName, AnsiString()));
    Import(FileName, 0, SheetName);
}

void TDarAvodExcelIO::XLSImport(const AnsiString& FileName, int SheetNumber) {
    Import(FileName, SheetNumber, WideString());
}

void TDarAvodExcelIO::Import(const AnsiString& FileName, int SheetNumber, const WideString& SheetName) {
    const bool workbookMode = workbook_ && SheetNumber < 0 && SheetName.empty();
    ZIzeDavudaVeda* grid = CurrentGrid();
    if (!grid) throw Exception(ErrNoZIzeGrid);

    std::unique_ptr<TWorkbookFile> wb = MakeFile();
    auto close = ScopeExit([&] { CloseQuietly(*wb); });
    wb->Connect();
    OpenByExtension(*wb, FileName);
    if (workbookMode) {
        workbook_->SetActiveSheet(0);
        workbook_->GetSheets()->Clear();
    }

    const AnsiString wanted = UpperCase(cp949::FromWide(SheetName));
    const int count = wb->SheetCount();
    sheetNames_.assign(std::size_t(std::max(count, 0)), WideString());
    sheetTotal_ = count;
    for (int i = 1; i <= count; ++i) {
        sheetNumber_ = i;
        wb->SetActiveSheet(i);
        sheetNames_[std::size_t(i - 1)] = wb->GetActiveSheetName();
        if (!SheetName.empty() && wanted == UpperCase(cp949::FromWide(sheetNames_[std::size_t(i - 1)])))
            SheetNumber = i;
        if (workbookMode) {
            workbook_->GetSheets()->Add()->SetName(cp949::FromWide(sheetNames_[std::size_t(i - 1)]));
            workbook_->SetActiveSheet(i - 1);
            wb->ParseComments();
            ImportSheet(*wb);
            CurrentGrid()->SetVAlignment(vtaBottom);
        }
    }
    if (workbookMode) return;

    sheetNumber_ = 1;
    sheetTotal_ = 1;
    if (!SheetName.empty() && SheetNumber < 1)
        throw Exception(Format(ErrInvalidSheetName, cp949::FromWide(SheetName)));
    if (SheetNumber < 1) SheetNumber = 1;
    if (SheetNumber > count)
        throw Exception(Format(ErrIndexOutBounds, SheetNumber, "ActiveSheet", 1, count));
    wb->SetActiveSheet(SheetNumber);
    wb->SelectSheet(SheetNumber);
    wb->ParseComments();
    ImportSheet(*wb);
    grid->SetVAlignment(vtaBottom);
}

void TDarAvodExcelIO::LoadSheetNames(const AnsiString& FileName) {
    std::unique_ptr<TWorkbookFile> wb = MakeFile();
    auto close = ScopeExit([&] { CloseQuietly(*wb); });
    wb->Connect();
    OpenByExtension(*wb, FileName);
    const int count = wb->SheetCount();
    sheetTotal_ = count;
    sheetNames_.assign(std::size_t(std::max(count, 0)), WideString());
    for (int i = 1; i <= count; ++i) {
        wb->SetActiveSheet(i);
        sheetNames_[std::size_t(i - 1)] = wb->GetActiveSheetName();
    }
}

// ---- One sheet ------------------------------------------------------------------------------

void TDarAvodExcelIO::ImportSheet(TWorkbookFile& wb) {
    work_ = TImportWork();
    // Dates show in the file's own system; a time alone is the same in both.
    const bool dates1904 = wb.Dates1904();
    const double dateShift = dates1904 ? Dates1904Shift : 0;
    ZIzeDavudaVeda& grid = *CurrentGrid();
    const TZEGIOOptions& opt = *options_;
    const long double z = (ZoomSaved ? std::clamp(wb.GetSheetZoom(), 10, 400) : zoom_) / 100.0L;
    const int rowShift = gridStartRow_ - xlsStartRow_;
    const int colShift = gridStartCol_ - xlsStartCol_;

    grid.Clear();
    // The engine's file object finds both in one walk of the sheet, and reads a cell into a
    // reused value, its text too.
    auto* biff = dynamic_cast<TBiffFile*>(&wb);
    int maxRow, maxCol;
    if (biff) {
        biff->Extent(maxRow, maxCol);
    } else {
        maxRow = wb.MaxRow();
        maxCol = wb.MaxCol();
    }
    if (AutoResizeGrid) {
        if (grid.GetFixedRowsEx() < maxRow + rowShift + 1) grid.SetRowCountEx(maxRow + rowShift + 1);
        if (grid.GetFixedColsEx() < maxCol + colShift + 1) grid.SetColCountEx(maxCol + colShift + 1);
    }
    if (opt.ImportCellSizes) {
        grid.SetDefRowHeightEx(Scaled(wb.GetDefaultRowHeight(), RowMult, z));
        grid.SetDefaultColWidth(Scaled(wb.GetDefaultColWidth(), ColMult, z));
    }

    Int64 mergeRoom = MaxImportMergedCells;
    if (opt.ImportImages) ImportPictures(wb, z, mergeRoom);
    // A picture spread over cells has merged them: the cells it covers show the picture's
    // cell, and the grid writes a covered cell's text there. Their own texts (mostly empty)
    // would blank the picture cell's, so they are passed over as cells a merge covers are.
    const bool pictureMerges = mergeRoom < MaxImportMergedCells;
    auto underPicture = [&](int gc, int gr) { return pictureMerges && !grid.IsBaseCell(gc, gr); };

    const int lastRow = std::min(maxRow, grid.GetRowCountEx() - rowShift - 1);
    const int lastCol = std::min(maxCol, grid.GetColCountEx() - colShift - 1);

    // The engine's rows are looked up once a row, and their cells walked with columns rising.
    TBiffRowReader row;
    for (int r = xlsStartRow_; r <= lastRow; ++r) {
        const int gr = r + rowShift;
        if (biff) biff->ReadRow(r, row);
        if (opt.ImportCellSizes) grid.SetRowHeights(gr, Scaled(biff ? row.Height() : wb.GetRowHeight(r), RowMult, z));
        const int rowXF = biff ? row.Format() : wb.GetRowFormat(r);
        if (rowXF >= 0 && opt.ImportCellProperties) {
            const TDreFormat f = wb.GetFormatList(rowXF);
            grid.SetRowColor(gr, BackgroundColour(wb, f));
            if (f.Font.ColorIndex >= 1 && f.Font.ColorIndex <= 55)
                grid.SetRowFontColor(gr, PaletteColour(wb, f.Font.ColorIndex, clBlack));
        }
    }
    if (opt.ImportCellSizes)
        for (int c = xlsStartCol_; c <= lastCol; ++c) grid.SetColWidths(c + colShift, Scaled(wb.GetColumnWidth(c), ColMult, z));

    // Cells share a few formats: each is read once per sheet, and a run of cells of one
    // format finds it without a look-up.
    std::vector<std::unique_ptr<TImportFormat>> formats;
    std::unique_ptr<TShownTexts> shown;  // made when a format or a column first keeps a text
    auto shownTable = [&]() -> TShownTexts& {
        if (!shown) shown = std::make_unique<TShownTexts>();
        return *shown;
    };
    int lastXF = -1;
    TImportFormat* format = nullptr;
    WideString text;  // each cell's text, in one reused buffer
    AnsiString ansi;  // and its code page form, for a cell set alone
    // One value a column: a column's cells are mostly of one kind, so each value keeps its
    // text's room from row to row (one value for all would give it up at every number).
    std::vector<TBiffCellValue> columnValues(std::size_t(std::max(lastCol - xlsStartCol_ + 1, 0)));
    // A sheet without merges has no cell to skip or merge: its cells are not asked.
    const bool anyMerge = wb.CellMergedListCount() > 0;
    // Without merges every cell of a row read gets its text: the row's texts go to the grid
    // at once (reused buffers, one per column, that keep their room).
    const bool byRow = opt.ImportCellFormats && !UseUnicode && !anyMerge && !pictureMerges;
    // Numbers' texts are kept per format when the text is all the cell takes of its format.
    const bool keepShown = opt.ImportCellFormats && !UseUnicode && !opt.ImportCellProperties;
    const TFormatSettings& settings = FormatSettings();
    const bool separatorBreaks = settings.DecimalSeparator == '\n' || settings.DecimalSeparator == '\r' ||
                                 settings.ThousandSeparator == '\n' || settings.ThousandSeparator == '\r';
    std::vector<AnsiString> rowTexts(byRow ? std::size_t(std::max(lastCol - xlsStartCol_ + 1, 0)) : 0);
    // Shared strings' texts are kept by column: a column of names, of which none comes again,
    // soon stops keeping while one of class names goes on.
    std::vector<TKeepRate> columnTexts(columnValues.size());
    // The cells where a merge starts, by row and then column: the only cells of an empty
    // row that show anything.
    std::vector<std::pair<int, int>> mergeStarts;
    if (anyMerge) {
        const int count = wb.CellMergedListCount();
        mergeStarts.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const TBiffCellRange m = wb.GetCellMergedList(i);
            mergeStarts.emplace_back(m.Top, m.Left);
        }
        std::sort(mergeStarts.begin(), mergeStarts.end());
    }
    // Merges left out for want of room, by their first cell: the cells they cover show.
    std::set<std::pair<int, int>> mergesLeftOut;
    // Merges the cell (r, c) if a merge starts there; false when a merge covers the cell
    // from another one, whose text shows instead.
    auto mergeFrom = [&](int r, int c, int gr, int gc) {
        if (!anyMerge) return true;
        const TBiffCellRange merged = wb.GetCellMergedBounds(r, c);
        if (merged.Left != c || merged.Top != r) return mergesLeftOut.count({merged.Top, merged.Left}) > 0;
        if (merged.Right > c || merged.Bottom > r) {
            // Held inside the grid: a merge may reach past the rows and columns read.
            const int spanX = std::min(merged.Right - merged.Left + 1, grid.GetColCountEx() - gc);
            const int spanY = std::min(merged.Bottom - merged.Top + 1, grid.GetRowCountEx() - gr);
            const Int64 cells = Int64(spanX) * spanY;
            if (cells > mergeRoom) {
                mergesLeftOut.insert({r, c});
            } else if (spanX > 1 || spanY > 1) {
                mergeRoom -= cells;
                grid.MergeCells(gc, gr, spanX, spanY);
            }
        }
        return true;
    };
    // With the cell properties, a cell's comment (held inside the grid, as merges are).
    auto importComments = [&](int r, int gr) {
        for (int k = 0; k < wb.GetCommentsCount(r); ++k) {
            const int gc = wb.GetCommentColumn(r, k) + colShift;
            if (gc >= 0 && gc < grid.GetColCountEx() && wb.GetCommentColumn(r, k) >= xlsStartCol_)
                grid.AddComment(gc, gr, cp949::FromWide(wb.GetCommentText(r, k)));
        }
    };
    for (int r = xlsStartRow_; r <= lastRow; ++r) {
        const int gr = r + rowShift;
        if (biff) biff->ReadRow(r, row);
        const int rowXF = biff ? row.Format() : wb.GetRowFormat(r);
        // A row without a cell or a ROW record has only empty texts, which the cleared grid
        // holds already, and no format of its own: nothing but a merge starting in it and,
        // with the cell properties, its comments show. A damaged file that names one far row
        // is thus neither read nor searched for merges, nor given properties, cell by cell
        // down to it.
        if (biff ? row.Empty() : wb.IsEmptyRow(r)) {
            auto at = std::lower_bound(mergeStarts.begin(), mergeStarts.end(), std::make_pair(r, xlsStartCol_));
            for (int lastDone = -1; at != mergeStarts.end() && at->first == r && at->second <= lastCol; ++at)
                if (at->second != lastDone) {
                    lastDone = at->second;
                    if (!underPicture(at->second + colShift, gr)) mergeFrom(r, at->second, gr, at->second + colShift);
                }
            if (opt.ImportCellProperties) importComments(r, gr);
            if (OnProgress) OnProgress(this, sheetNumber_, sheetTotal_, r - xlsStartRow_, lastRow - xlsStartRow_);
            continue;
        }
        // The switches, read once a row: only a progress handler (between rows) could change them.
        const bool formulas = opt.ImportFormulas, properties = opt.ImportCellProperties;
        const bool cellFormats = opt.ImportCellFormats, unicode = UseUnicode, ansiTexts = cellFormats && !unicode;
        const bool values = cellFormats && opt.ImportValues;
        for (int c = xlsStartCol_; c <= lastCol; ++c) {
            const int gc = c + colShift;
            if (underPicture(gc, gr) || (anyMerge && !mergeFrom(r, c, gr, gc))) continue;
            // The engine's cell is found first and its value read once its format is known
            // (a text is decoded once); another file object gives both in one ask.
            TBiffCellValue& cell = columnValues[std::size_t(c - xlsStartCol_)];
            const bool found = biff && row.Seek(c);
            int xf = found ? row.CellXF() : -1;
            if (!biff) {
                cell = wb.GetCellValueX(r, c);
                xf = cell.XF;
            }
            if (xf < 0) xf = rowXF > 0 ? rowXF : wb.GetColumnFormat(c);
            if (xf < 0) xf = 15;
            if (xf != lastXF) {
                if (std::size_t(xf) >= formats.size()) formats.resize(std::size_t(xf) + 1);
                std::unique_ptr<TImportFormat>& slot = formats[std::size_t(xf)];
                if (!slot) slot = std::make_unique<TImportFormat>(wb, wb.GetFormatList(xf));
                format = slot.get();
                lastXF = xf;
            }
            const TDreFormat& fmt = format->Format;
            // A text of the shared strings that its format shows as it stands goes to the grid
            // in code page form straight from the table, with no wide text between: the cell's
            // value is then not read (nothing below looks at it).
            // An entry met again in its column is copied as kept.
            AnsiString& out = byRow ? rowTexts[std::size_t(c - xlsStartCol_)] : ansi;
            Cardinal entry = 0;
            const bool textAsIs = format->TextAsIs || values;
            const bool sharedText = found && ansiTexts && textAsIs && row.SharedTextEntry(entry);
            if (sharedText) {
                TKeepRate& rate = columnTexts[std::size_t(c - xlsStartCol_)];
                if (!rate.Keep) {
                    row.EntryAnsiInto(entry, out);
                } else {
                    const bool kept = shown && shown->Find(xf, TShownTexts::TKind::SharedText, entry, out);
                    rate.Count(kept);
                    work_.Copied += kept;
                    if (!kept) {
                        row.EntryAnsiInto(entry, out);
                        if (rate.Keep) shownTable().Keep(xf, TShownTexts::TKind::SharedText, entry, out);
                    }
                }
            }
            if (biff && !sharedText) row.CellInto(cell);

            // A cell the sheet holds takes its format's look. One it does not hold (a writer
            // may declare every row as wide as the sheet) shows nothing of it but a fill: it
            // is given the look only then, so that the properties follow the cells held.
            const bool held = biff ? found : cell.XF >= 0;
            const bool styled = properties && (held || format->Background != White);
            if (styled) {
                grid.SetFontColors(gc, gr, format->FontColour);
                grid.SetFontSizes(gc, gr, int(fmt.Font.Size20 / 20.0L * z));
                grid.SetFontNames(gc, gr, format->FontName);
                TFontStyles styles = grid.GetFontStyles(gc, gr);
                if (fmt.Font.Style & (1 << flsBold)) styles |= fsBold;
                if (fmt.Font.Style & (1 << flsItalic)) styles |= fsItalic;
                if (fmt.Font.Style & (1 << flsStrikeOut)) styles |= fsStrikeOut;
                if (fmt.Font.Underline != fu_None) styles |= fsUnderline;
                grid.SetFontStyles(gc, gr, styles);
                grid.SetColors(gc, gr, format->Background);
                if (fmt.Rotation >= 1 && fmt.Rotation <= 90) grid.SetRotated(gc, gr, Smallint(fmt.Rotation));
                else if (fmt.Rotation >= 91 && fmt.Rotation <= 180) grid.SetRotated(gc, gr, Smallint(90 - fmt.Rotation));
            }

            TBiffVariant& value = cell.Value;
            if (formulas && !sharedText) {
                const WideString formula = wb.GetCellFormula(r, c);
                if (!formula.empty() && formula[0] == u'=') value = formula;
            }
            if (styled) {
                TAlignment a = taRightJustify;
                if (fmt.HAlignment == fha_left) a = taLeftJustify;
                else if (fmt.HAlignment == fha_center) a = taCenter;
                else if (fmt.HAlignment == fha_right) a = taRightJustify;
                else if (sharedText || IsText(value)) a = taLeftJustify;
                else if (std::holds_alternative<bool>(value)) a = taCenter;
                grid.SetAlignments(gc, gr, a);
            }

            const Int64* integer = sharedText ? nullptr : std::get_if<Int64>(&value);
            const bool smallInteger = integer && *integer >= INT32_MIN && *integer <= INT32_MAX;
            // A number's text shown before under this format is copied (texts alone: with the
            // cell properties a format's colour goes to the cell too).
            const double* real = sharedText ? nullptr : std::get_if<double>(&value);
            if (values && (integer || real) && !format->HasDate && !format->HasTime) {
                out = FloatToStr(integer ? double(*integer) : *real);
                if (unicode) grid.SetWideCells(gc, gr, cp949::ToWide(out));
                else if (!byRow) grid.SetCellEx(gc, gr, out);
                continue;
            }
            const bool keep = keepShown && format->Shown.Keep && (integer || real);
            const TShownTexts::TKind kind = integer ? TShownTexts::TKind::Integer : TShownTexts::TKind::Real;
            const std::uint64_t bits = integer ? std::uint64_t(*integer) : real ? std::bit_cast<std::uint64_t>(*real) : 0;
            if (keep) {
                const bool kept = shown && shown->Find(xf, kind, bits, out);
                format->Shown.Count(kept);
                if (kept) {
                    ++work_.Copied;
                    if (!byRow) grid.SetCellEx(gc, gr, out);
                    continue;
                }
            }
            // The text as the format shows it (a small integer without cell formats needs
            // none); its colour replaces the font colour only with the cell properties (the
            // format's own colour name, else the one set above). A number shown by its digits
            // or by one number run is written in code page form at once, with no wide text.
            const bool direct = ansiTexts && (integer || real);
            // A text its format shows as it stands is converted from the value itself.
            const WideString* asIs = (ansiTexts && textAsIs) || values ? std::get_if<WideString>(&value) : nullptr;
            bool made = false;
            if (styled) {
                TColor colour = grid.GetFontColors(gc, gr);
                made = direct && format->Number.FormatNumberAnsi(value, colour, out);
                if (!made && !asIs && !sharedText) {
                    format->Number.Format(value, colour, text, dates1904);
                    ++work_.MadeWide;
                }
                grid.SetFontColors(gc, gr, colour);
            } else if (cellFormats || !smallInteger) {
                TColor colour = clNone;
                made = direct && format->Number.FormatNumberAnsi(value, colour, out);
                if (!made && !asIs && !sharedText) {
                    format->Number.Format(value, colour, text, dates1904);
                    ++work_.MadeWide;
                }
            }
            work_.MadeDirect += made;

            if (cellFormats) {
                if (unicode) {
                    const WideString& shownText = asIs ? *asIs : text;
                    if (shownText.find(u'\n') == WideString::npos) {
                        grid.SetWideCells(gc, gr, shownText);
                    } else {
                        WideString w;
                        for (char16_t ch : shownText) {
                            if (ch == u'\n') w += u'\r';
                            w += ch;
                        }
                        grid.SetWideCells(gc, gr, w);
                    }
                } else {
                    if (!made && !sharedText) {
                        cp949::FromWideInto(asIs ? *asIs : text, out);
                        ++work_.Converted;
                    }
                    // Most texts hold no break: they go to the grid as they are. A number's
                    // text written directly has digits, signs and separators only.
                    if ((!made || separatorBreaks) && HasLineBreak(out)) out = AdjustLineBreaks(out);
                    if (keep && format->Shown.Keep) shownTable().Keep(xf, kind, bits, out);
                    if (!byRow) grid.SetCellEx(gc, gr, out);
                }
            } else if (smallInteger) {
                grid.SetInts(gc, gr, int(*integer));
            } else if (std::holds_alternative<Int64>(value) || std::holds_alternative<double>(value)) {
                const double number = std::holds_alternative<double>(value) ? std::get<double>(value)
                                                                            : double(std::get<Int64>(value));
                if (format->HasDate && !format->HasTime) grid.SetDates(gc, gr, TDateTime(number + dateShift));
                else if (format->HasTime && !format->HasDate) grid.SetTimes(gc, gr, TDateTime(number));
                else if (format->HasDate) grid.SetCellEx(gc, gr, cp949::FromWide(text));
                else grid.SetFloats(gc, gr, number);
            } else if (std::holds_alternative<TDateTime>(value)) {
                grid.SetDates(gc, gr, std::get<TDateTime>(value));
            } else if (unicode) {
                grid.SetWideCells(gc, gr, text);
            } else {
                grid.SetCellEx(gc, gr, cp949::FromWide(text));
            }
        }
        if (byRow) grid.SetRowCellsEx(xlsStartCol_ + colShift, gr, rowTexts.data(), int(rowTexts.size()));
        if (opt.ImportCellProperties) importComments(r, gr);
        if (OnProgress) OnProgress(this, sheetNumber_, sheetTotal_, r - xlsStartRow_, lastRow - xlsStartRow_);
    }
    if (opt.ImportCellProperties) ImportNodes(wb, lastRow);
}

// Each picture goes into the cell its anchor mostly covers, merged over the cells it spans,
// as a bitmap of its size in the sheet. Anchors that are reversed, empty or past the sheet
// are skipped; a picture that cannot be read, decoded or drawn, or whose bitmap would pass
// MaxImportPicturePixels, or whose span would take more merged cells than MergeRoom has
// left, is dropped. The cell is merged only for a picture that was made.
void TDarAvodExcelIO::ImportPictures(TWorkbookFile& wb, long double z, Int64& mergeRoom) {
    ZIzeDavudaVeda& grid = *CurrentGrid();
    const int rowShift = gridStartRow_ - xlsStartRow_;
    const int colShift = gridStartCol_ - xlsStartCol_;
    for (int k = 0; k < wb.GetPicturesCount(-1); ++k) {
        TMemoryStream data;
        TBiffImgTypes type = xli_Unknown;
        TClientAnchor a;
        try {
            wb.GetPicture(-1, k, &data, type, a);
        } catch (const Exception&) {
            continue;
        }
        if (a.Col1 < 1 || a.Row1 < 1 || a.Col2 > 256) continue;
        if (a.Col2 < a.Col1 || a.Row2 < a.Row1) continue;
        if ((a.Col2 == a.Col1 && a.Dx2 <= a.Dx1) || (a.Row2 == a.Row1 && a.Dy2 <= a.Dy1)) continue;

        // Made before the grid is touched: a picture that cannot be made changes nothing.
        std::unique_ptr<TGraphic> decoded;
        Int64 w = 0, h = 0;
        try {
            long double width = 0, height = 0;
            CalcImgDimentions(wb, a, width, height);
            w = Round(double(width * z)), h = Round(double(height * z));
            if (w < 1 || h < 1 || w * h > MaxImportPicturePixels) continue;
            data.Seek(0, soBeginning);
            decoded = SaveImgStreamToGraphic(&data, type);
        } catch (const Exception&) {
            continue;
        }
        if (!decoded || decoded->Empty()) continue;

        const int col = a.Col1 + (a.Dx1 > 512 ? 1 : 0);
        const int row = a.Row1 + (a.Dy1 > 127 ? 1 : 0);
        if (AutoResizeGrid) {
            const int cols = a.Col2 + colShift + 2, rows = a.Row2 + rowShift + 2;
            if (grid.GetColCountEx() < cols && grid.GetFixedColsEx() < cols) grid.SetColCountEx(cols);
            if (grid.GetRowCountEx() < rows && grid.GetFixedRowsEx() < rows) grid.SetRowCountEx(rows);
        }
        if (a.Row1 < xlsStartRow_ || a.Col1 < xlsStartCol_ || grid.GetColCountEx() < a.Col2 + colShift ||
            grid.GetRowCountEx() < a.Row2 + rowShift)
            continue;
        const int gc = col + colShift, gr = row + rowShift;
        if (gc >= grid.GetColCountEx() || gr >= grid.GetRowCountEx()) continue;
        const int spanX = std::max(std::min(a.Col2 - col + 1, grid.GetColCountEx() - gc), 1);
        const int spanY = std::max(std::min(a.Row2 - row + 1, grid.GetRowCountEx() - gr), 1);
        const Int64 spanned = spanX > 1 || spanY > 1 ? Int64(spanX) * spanY : 0;
        if (spanned > mergeRoom) continue;

        TPicture* picture = grid.CreatePicture(gc, gr, false, noStretch, 0, haLeft, vaTop);
        try {
            TBitmap bitmap;
            bitmap.SetSize(int(w), int(h));
            bitmap.Canvas()->StretchDraw(Rect(0, 0, int(w), int(h)), decoded.get());
            picture->SetBitmap(&bitmap);
        } catch (const Exception&) {
            grid.RemovePicture(gc, gr);
            continue;
        }
        if (spanned > 0) {
            mergeRoom -= spanned;
            grid.MergeCells(gc, gr, spanX, spanY);
        }
    }
}

// Rows of one outline level that follow each other become a node on the row above them.
void TDarAvodExcelIO::ImportNodes(TWorkbookFile& wb, int lastRow) {
    ZIzeDavudaVeda& grid = *CurrentGrid();
    for (int level = 1; level <= 7; ++level) {
        int r = xlsStartRow_;
        while (r <= lastRow) {
            if (wb.GetRowOutlineLevel(r) != level) {
                ++r;
                continue;
            }
            int end = r + 1;
            while (end <= lastRow && wb.GetRowOutlineLevel(end) >= level) ++end;
            const int gr = r - 1 + gridStartRow_ - xlsStartRow_;
            if (end - r >= 2 && gr >= 0 && gr < grid.GetRowCountEx()) grid.AddNode(gr, end - r + 1);
            r = end;
        }
    }
}
