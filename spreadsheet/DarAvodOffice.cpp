// The grid's worksheet files through the engine's file object.
#include "spreadsheet/DarAvodOffice.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "grid/RorArar.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

TGridWorksheetFiles gServer;

// The file object's clipboard is the platform's clipboard service.
class TServiceClipboard : public IBiffClipboard {
public:
    bool HasFormat(const AnsiString& name) override { return ClipboardService().HasFormat(name); }
    bool HasText() override { return ClipboardService().HasText(); }
    std::vector<Byte> GetData(const AnsiString& name) override { return ClipboardService().GetData(name); }
    AnsiString GetText() override { return ClipboardService().GetText(); }
    void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override {
        IClipboardService& clipboard = ClipboardService();
        clipboard.Clear();
        clipboard.SetData(items);
    }
};

TServiceClipboard gClipboard;

std::unique_ptr<TBiffFile> OpenWorkbook(const AnsiString& FileName) {
    auto wb = std::make_unique<TBiffFile>();
    wb->Connect();
    wb->OpenFile(FileName);
    return wb;
}

EDarAvodError SheetNotFound(const AnsiString& SheetName) {
    return EDarAvodError("Excel worksheet " + SheetName + " not found");
}

// The engine hands error values over as their texts. A spreadsheet program turns these
// texts typed into a cell into the errors themselves, so a cell holding one is taken as one.
bool IsErrorText(const WideString& Text) {
    using namespace BiffMessages;
    for (const char* e : {xlerr_Null, xlerr_Div0, xlerr_Value, xlerr_Ref, xlerr_Name, xlerr_Num, xlerr_NA})
        if (Text == cp949::ToWide(e)) return true;
    return false;
}

// A cell's value as the grid takes it; empty for no value and for an error.
class TCellTexts {
public:
    explicit TCellTexts(TBiffFile& Workbook)
        : wb_(Workbook), dateShift_(Workbook.Dates1904() ? Dates1904Shift : 0) {}

    AnsiString Text(const TBiffCellValue& v) {
        const TBiffVariant& value = v.Value;
        if (VarIsEmpty(value) || VarIsNull(value)) return AnsiString();
        if (const WideString* w = std::get_if<WideString>(&value)) return IsErrorText(*w) ? AnsiString() : cp949::FromWide(*w);
        if (const AnsiString* a = std::get_if<AnsiString>(&value)) return *a;
        const bool number = std::holds_alternative<double>(value) || std::holds_alternative<Int64>(value);
        if (number && v.XF >= 0) {
            const TDateKind& kind = DateKindOf(v.XF);
            // A time of day or a length of time has no day to show: it shows as its format
            // shows it (18:30, 36:00:00, -36:00:00), as other programs show it.
            if (kind.IsDate && !kind.HasDate) {
                TColor colour = 0;
                return cp949::FromWide(kind.Format->Format(value, colour, dateShift_ != 0));
            }
            // The file's own date system.
            const double d = VarToDouble(value) + dateShift_;
            if (kind.IsDate && IsCalendarDate(d)) return cp949::FromWide(VarToWideStr(TDateTime(d)));
        }
        return cp949::FromWide(VarToWideStr(value));
    }

private:
    struct TDateKind {
        bool IsDate = false, HasDate = false;
        std::shared_ptr<TBiffNumFormat> Format;
    };
    const TDateKind& DateKindOf(Integer XF) {
        auto it = dateXF_.find(XF);
        if (it != dateXF_.end()) return it->second;
        auto format = std::make_shared<TBiffNumFormat>(wb_.GetFormatList(XF).Format);
        bool hasDate = false, hasTime = false;
        const bool date = format->HasDateTime(hasDate, hasTime);
        return dateXF_[XF] = TDateKind{date, hasDate, std::move(format)};
    }

    TBiffFile& wb_;
    double dateShift_;
    std::unordered_map<Integer, TDateKind> dateXF_;
};

// The first and last rows and columns (from 1) that hold a cell record; A1 alone for an
// empty sheet, as a spreadsheet program reports its used range.
TBiffCellRange UsedRange(TBiffFile& wb) {
    TBiffCellRange used{MaxSheetCols + 1, MaxSheetRows + 1, 0, 0};
    const Integer lastRow = wb.MaxRow(), lastCol = wb.MaxCol();
    for (Integer r = 1; r <= lastRow; ++r) {
        if (wb.IsEmptyRow(r)) continue;
        for (Integer c = 1; c <= lastCol; ++c) {
            const TBiffCellValue v = wb.GetCellValueX(r, c);
            if (v.XF < 0 && VarIsEmpty(v.Value)) continue;
            used.Left = std::min(used.Left, c);
            used.Right = std::max(used.Right, c);
            used.Top = std::min(used.Top, r);
            used.Bottom = std::max(used.Bottom, r);
        }
    }
    if (used.Right == 0) return TBiffCellRange{1, 1, 1, 1};
    return used;
}

}  // namespace

void DarAvodOffice::Initialize() {
    SetGridWorksheetFiles(&gServer);
    SetBiffClipboard(&gClipboard);
}

void DarAvodOffice::Finalize() {
    IGridWorksheetFiles* old = SetGridWorksheetFiles(nullptr);
    if (old != &gServer) SetGridWorksheetFiles(old);
    IBiffClipboard* oldClipboard = SetBiffClipboard(nullptr);
    if (oldClipboard != &gClipboard) SetBiffClipboard(oldClipboard);
}

TStringList* TGridWorksheetFiles::GetSheets(const AnsiString& FileName) {
    std::unique_ptr<TBiffFile> wb = OpenWorkbook(FileName);
    auto list = std::make_unique<TStringList>();
    for (Integer i = 1; i <= wb->SheetCount(); ++i) {
        if (!wb->IsWorksheet(i)) continue;
        wb->SetActiveSheet(i);
        list->Add(cp949::FromWide(wb->GetActiveSheetName()));
    }
    return list.release();
}

void TGridWorksheetFiles::Load(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName) {
    darfiles::THourGlass cursor;
    std::unique_ptr<TBiffFile> wb = OpenWorkbook(FileName);
    if (!SheetName.empty()) {
        int index = 0;
        if (!FindSheet(*wb, cp949::ToWide(SheetName), index) || !wb->IsWorksheet(index)) throw SheetNotFound(SheetName);
        wb->SetActiveSheet(index);
    } else {
        // The sheet the workbook was saved with selected; the first worksheet when that is none.
        Integer active = wb->GetTWorkbook()->GetActiveSheet() + 1;
        if (!wb->IsWorksheet(active)) {
            active = 0;
            for (Integer i = wb->SheetCount(); i >= 1; --i)
                if (wb->IsWorksheet(i)) active = i;
            if (active == 0) throw SheetNotFound(SheetName);
        }
        wb->SetActiveSheet(active);
    }

    // Everything is read before the grid changes: a failure leaves it as it was.
    const TBiffCellRange used = UsedRange(*wb);
    const int cols = used.Right - used.Left + 1, rows = used.Bottom - used.Top + 1;
    std::vector<AnsiString> texts(std::size_t(cols) * std::size_t(rows));
    TCellTexts convert(*wb);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            texts[std::size_t(r) * std::size_t(cols) + std::size_t(c)] =
                convert.Text(wb->GetCellValueX(used.Top + r, used.Left + c));

    {
        Grid.BeginUpdate();
        auto update = ScopeExit([&] { Grid.EndUpdate(); });
        const int fixedCols = Grid.FixedCols(), fixedRows = Grid.FixedRows();
        const int c0 = Grid.SaveFixedCells ? 0 : fixedCols, r0 = Grid.SaveFixedCells ? 0 : fixedRows;
        Grid.SetColCountEx(c0 + cols);
        Grid.SetRowCountEx(r0 + rows);
        if (fixedCols < Grid.ColCount()) Grid.SetFixedCols(fixedCols);
        if (fixedRows < Grid.RowCount()) Grid.SetFixedRows(fixedRows);
        // Empty cells are written too, so that no text of the grid's last content stays behind;
        // into the shown columns, as a save writes them, so that a hidden one keeps its texts.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                Grid.LoadCell(darfiles::FileCol(Grid, c0 + c, false), r0 + r,
                              texts[std::size_t(r) * std::size_t(cols) + std::size_t(c)]);
    }
    Grid.CellsChanged(Rect(0, 0, Grid.ColCount(), Grid.RowCount()));
    Grid.CellsLoaded();
}

void TGridWorksheetFiles::Save(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName,
                               bool) {
    const int c0 = Grid.SaveFixedCells ? 0 : Grid.FixedCols(), r0 = Grid.SaveFixedCells ? 0 : Grid.FixedRows();
    const int cols = Grid.ColCount() - c0, rows = Grid.RowCount() - r0;
    if (cols > MaxSheetCols || rows > MaxSheetRows)
        throw EDarAvodError(Format("Grid of %d columns and %d rows does not fit a worksheet (%d columns, %d rows)",
                                   cols, rows, MaxSheetCols, MaxSheetRows));
    darfiles::THourGlass cursor;
    TBiffFile wb;
    wb.Connect();
    // No workbook is ever open in a program here: a save without a sheet name makes a new one.
    bool fresh = true;
    if (SheetName.empty()) {
        wb.NewFile(1);
        wb.SetActiveSheet(1);
    } else {
        // A file that exists but cannot be read raises rather than being replaced by a new
        // workbook: its sheets would be lost.
        if (FileExists(FileName)) wb.OpenFile(FileName);
        else wb.NewFile(1);
        const WideString name = cp949::ToWide(SheetName);
        int index = 0;
        if (FindSheet(wb, name, index)) {
            if (!wb.IsWorksheet(index)) throw SheetNotFound(SheetName);
            wb.SetActiveSheet(index);
            fresh = false;
        } else {
            const Integer at = wb.SheetCount() + 1;
            wb.InsertAndCopySheets(-1, at, 1);
            wb.SetActiveSheet(at);
            wb.SetActiveSheetName(name);
        }
    }

    Grid.ExportNotification(esExportStart, -1);
    for (int r = 0; r < rows; ++r) {
        Grid.ExportNotification(esExportNewRow, r0 + r);
        for (int c = 0; c < cols; ++c) {
            const AnsiString text = RorArar::LineFeedsToXLS(Grid.SaveCell(darfiles::FileCol(Grid, c0 + c, false), r0 + r));
            // In a new sheet an empty text has nothing to clear.
            if (text.empty() && fresh) continue;
            wb.SetCellString(r + 1, c + 1, cp949::ToWide(text), WideString(), WideString());
        }
    }
    Grid.ExportNotification(esExportDone, -1);

    TMemoryStream out;
    wb.Save(false, FileName, {}, {}, &out);
    const auto& bytes = out.Bytes();
    darfiles::WriteWholeFile(FileName, AnsiString(bytes.begin(), bytes.end()), false, "Cannot Create file ");
}
