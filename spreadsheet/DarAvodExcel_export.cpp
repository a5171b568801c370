// The grid export: the grid (or each sheet of a bound workbook control) written into a
// workbook file with its texts, formulas, fonts, colours, borders, alignment, merges, sizes,
// pictures, comments and outline levels.
#include <algorithm>
#include <cmath>

#include "grid/DarAvodWorkbook.h"
#include "grid/MiniHtml.h"
#include "grid/RorArar.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Windows.h"
#include "spreadsheet/DarAvodExcel.h"

using namespace DreMessages;

namespace {

// Drops each carriage return, so "a\r\nb" becomes "a\nb" and the wrap test in ExportSheet need
// look only for the line feed. A carriage return standing alone goes too, joining the text around
// it.
WideString SupressCR(const WideString& s) {
    WideString r;
    for (char16_t ch : s)
        if (ch != u'\r') r += ch;
    return r;
}

// Every "<br>", in any letter case, as a line break.
WideString BreaksFromTags(const WideString& s) {
    WideString r;
    for (std::size_t i = 0; i < s.size();) {
        // The length test comes first, so a "<" near the end never reads past the text. Or-ing
        // with 0x20 folds B and R to lower case; "<br/>" does not match and stays as written.
        if (i + 4 <= s.size() && s[i] == u'<' && (s[i + 1] | 0x20) == u'b' && (s[i + 2] | 0x20) == u'r' &&
            s[i + 3] == u'>') {
            r += u"\r\n";
            i += 4;
        } else {
            r += s[i++];
        }
    }
    return r;
}

// ColorToRGB comes first because a system colour such as clWindow is only an index until it is
// resolved and would match no palette entry sensibly.
Integer NearestColour(TWorkbookFile& wb, TColor colour) { return MatchNearestColor(wb, LongWord(ColorToRGB(colour))); }

// What the cells above and to the left left for the next cell: a bottom border under the
// column, a right border before it.
struct TBorderMemory {
    // A colour has meaning only while its flag is true.
    bool Bottom = false;
    Integer BottomColour = 0;
    bool Right = false;
    Integer RightColour = 0;
};

}  // namespace

// An exact match wins over an earlier one that differs in case: with sheets "Data" and "DATA",
// "DATA" gives 2 and "data" gives 1. Without any match Index keeps its old value. A match by case
// folding is known only after the whole loop, which leaves the last sheet active, so the caller
// must activate Index itself.
bool FindSheet(TWorkbookFile& Workbook, const WideString& Name, int& Index) {
    // Sheet names are one name whatever their letter case; a file of another program may
    // still hold two that differ only so, and then the exact one is meant.
    const WideString upper = WideUpperCase(Name);
    int alike = 0;
    for (int i = 1; i <= Workbook.SheetCount(); ++i) {
        Workbook.SetActiveSheet(i);
        const WideString name = Workbook.GetActiveSheetName();
        if (name == Name) {
            Index = i;
            return true;
        }
        // Sheets count from 1, so zero means none found yet and the first similar name is kept.
        if (!alike && WideUpperCase(name) == upper) alike = i;
    }
    if (alike) Index = alike;
    return alike != 0;
}

// ---- Driver ---------------------------------------------------------------------------------

void TDarAvodExcelIO::XLSExport(const AnsiString& FileName, const WideString& SheetName, int SheetPos,
                                int SelectSheet) {
    ZIzeDavudaVeda* grid = CurrentGrid();
    if (!grid) throw Exception(ErrNoZIzeGrid);
    const TZEGIOOptions& opt = *options_;

    // An existing file to be overwritten is not deleted here: it is replaced once the new
    // workbook is written.
    bool useExisting = FileExists(FileName);
    // From here useExisting stays true only under omNever, which means the file's other sheets are
    // kept; omAlways and a confirmed omWarn both start a new workbook.
    if (useExisting && opt.ExportOverwrite == omAlways) useExisting = false;
    if (useExisting && opt.ExportOverwrite == omWarn) {
        if (MessageDlg(Format(opt.ExportOverwriteMessage, FileName), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
            return;
        useExisting = false;
    }

    // The whole control is exported only when the caller left both name and position at their
    // defaults. Giving either one exports just the current grid as a single sheet.
    const bool workbookMode = workbook_ && SheetName.empty() && SheetPos == -1;
    std::unique_ptr<TWorkbookFile> wb = MakeFile();
    // Set up before Connect, so the file object is closed on every way out, an exception from
    // Connect included. It is declared after wb and therefore runs while wb still exists.
    auto close = ScopeExit([&] { CloseQuietly(*wb); });
    wb->Connect();

    if (workbookMode) {
        const int count = workbook_->GetSheets()->Count();
        // NewFile takes the count as a Byte, so 256 would wrap to 0 without this check. A control
        // with no sheets still asks for one.
        if (count > 255) throw Exception(Format(BiffMessages::ErrTooManyEntries, count, 255));
        wb->NewFile(Byte(std::max(count, 1)));
        // Names that the sheets' own names cannot clash with while they are set one by one.
        for (int i = 1; i <= count; ++i) {
            wb->SetActiveSheet(i);
            wb->SetActiveSheetName(cp949::ToWide(Format("_xx_@%d__%d", i, i)));
        }
    } else if (useExisting) {
        wb->OpenFile(FileName);
        int index = 0;
        if (FindSheet(*wb, SheetName, index)) {
            // Needed even after a successful search, since FindSheet may have left another sheet
            // active and ClearSheet works on the active one.
            wb->SetActiveSheet(index);
            wb->ClearSheet();
        } else {
            const int count = wb->SheetCount();
            // With three sheets, position 2 inserts at 2, while -1, 0 or 9 all append at 4.
            const int at = SheetPos >= 1 && SheetPos <= count ? SheetPos : count + 1;
            wb->InsertAndCopySheets(-1, at, 1);
            wb->SetActiveSheet(at);
        }
    } else {
        wb->NewFile(1);
    }

    if (workbookMode) {
        TGridSheetCollection* sheets = workbook_->GetSheets();
        sheetTotal_ = sheets->Count();
        for (int i = 1; i <= sheets->Count(); ++i) {
            sheetNumber_ = i;
            wb->SetActiveSheet(i);
            // The control counts sheets from 0, the file from 1. Both must be switched before
            // ExportSheet, which takes its source from CurrentGrid() and writes to the file's
            // active sheet.
            workbook_->SetActiveSheet(i - 1);
            ExportSheet(*wb);
            wb->SetActiveSheetName(cp949::ToWide(sheets->GetItem(i - 1)->Name()));
        }
    } else {
        sheetNumber_ = sheetTotal_ = 1;
        ExportSheet(*wb);
    }
    // Also renames a sheet that FindSheet matched in another letter case to the caller's spelling.
    // In workbook mode SheetName is empty, so the names set above stand.
    if (!SheetName.empty()) wb->SetActiveSheetName(SheetName);
    wb->SelectSheet(SelectSheet);

    // Every format is written in memory first; only then is the file replaced.
    std::vector<std::unique_ptr<TMemoryStream>> written;
    // Save writes into the streams handed out here. They are held by pointer, so an address
    // already given stays valid when the vector grows.
    wb->Save(false, FileName, {},
             [&](TObject*, Integer, TStream*& out) {
                 written.push_back(std::make_unique<TMemoryStream>());
                 out = written.back().get();
             },
             nullptr);
    for (const auto& bytes : written) bytes->SaveToFile(FileName);

    if (opt.ExportShowInExcel) ShellExecute(nullptr, "open", FileName, "", "", SW_SHOWNORMAL);
}

// ---- One grid into the active sheet --------------------------------------------------------

void TDarAvodExcelIO::ExportSheet(TWorkbookFile& wb) {
    // Rows go top to bottom and columns left to right, and the border memory depends on that
    // order: a cell reads what its upper and left neighbours recorded.
    ZIzeDavudaVeda& grid = *CurrentGrid();
    const TZEGIOOptions& opt = *options_;
    const int rowShift = xlsStartRow_ - gridStartRow_;
    const int colShift = xlsStartCol_ - gridStartCol_;

    // The limit is applied to the rounded Int64 before it is narrowed to Integer, so a huge size
    // ends at 65535.
    if (opt.ExportCellSizes) {
        for (int r = gridStartRow_; r < grid.GetRowCountEx(); ++r)
            wb.SetRowHeight(r + rowShift, Integer(std::min<Int64>(Round(double(grid.RowHeights(r) * RowMult)), 0xFFFF)));
        for (int c = gridStartCol_; c < grid.GetColCountEx(); ++c)
            wb.SetColumnWidth(c + colShift, Integer(std::min<Int64>(Round(double(grid.ColWidths(c) * ColMult)), 0xFFFF)));
    }

    grid.ExportNotification(esExportStart, -1);
    // Read before the column count is widened, so the guard takes off exactly the number added,
    // also when an export step throws.
    const int hidden = grid.NumHiddenColumns();
    if (opt.ExportHiddenColumns) grid.SetColCountEx(grid.GetColCountEx() + hidden);
    auto restore = ScopeExit([&] {
        if (opt.ExportHiddenColumns) grid.SetColCountEx(grid.GetColCountEx() - hidden);
    });
    // Indexed by grid column. With five columns the last cell, 4, records its right edge at 5,
    // inside the seven entries; a span running past the grid is clamped to the last entry.
    std::vector<TBorderMemory> borders(std::size_t(std::max(grid.GetColCountEx(), 0)) + 2);
    const auto memory = [&](int column) -> TBorderMemory& {
        return borders[std::size_t(std::clamp(column, 0, int(borders.size()) - 1))];
    };

    for (int r = gridStartRow_; r < grid.GetRowCountEx(); ++r) {
        grid.ExportNotification(esExportNewRow, r);
        const int xr = r + rowShift;
        for (int c = gridStartCol_; c < grid.GetColCountEx(); ++c) {
            // Two column numberings meet here: c counts the columns as shown, rc is the column in
            // the grid's storage. Painting and border calls take c, while contents, merges,
            // pictures and comments take rc. With hidden columns exported the two are equal.
            const int rc = opt.ExportHiddenColumns ? c : grid.RealColIndex(c);
            const int xc = c + colShift;
            const TCellProperties* props = grid.GetGridObject(rc, r);
            // Cells inside a merge are written by its base cell. Skipping them also leaves the
            // border memory untouched, which the cells below and to the right of a merge rely on.
            if (props && !props->IsBaseCell()) continue;
            const int spanX = props ? std::max(props->CellSpanX(), 0) : 0;
            const int spanY = props ? std::max(props->CellSpanY(), 0) : 0;
            // Spans count the extra cells: a span of 2 from column 3 merges columns 3 to 5.
            if (spanX > 0 || spanY > 0) wb.MergeCells(xr, xc, xr + spanY, xc + spanX);

            // The starting format is the cell's, then the row's if above 0, then the column's,
            // then 15. Whatever the code below does not set is carried over from it.
            int xf = wb.GetCellFormat(xr, xc);
            if (xf < 0) {
                const int rowXF = wb.GetRowFormat(xr);
                xf = rowXF > 0 ? rowXF : wb.GetColumnFormat(xc);
            }
            if (xf < 0) xf = 15;
            TDreFormat fmt = wb.GetFormatList(xf);

            // The cell as the grid paints it.
            TGridDrawState state;
            TBrush brush;
            brush.SetColor(grid.Color());
            TColor colourTo = clNone;
            TFont font;
            TAlignment ha = taLeftJustify;
            TVAlignment va = vtaTop;
            bool wordWrap = false;
            grid.GetVisualProperties(c, r, state, false, false, !opt.ExportHiddenColumns, &brush, colourTo, &font, ha,
                                     va, wordWrap);
            fmt.Font.ColorIndex = NearestColour(wb, font.Color());
            // A font given by its cell height (positive) has the same size as by its character height.
            fmt.Font.Size20 = Integer(std::trunc(std::abs(font.Height()) * 72.0L / std::max(font.PixelsPerInch(), 1) * 20));
            fmt.Font.Name = cp949::ToWide(font.Name());
            // Sets or clears one bit at a time, so style bits outside these three survive from the
            // starting format.
            const auto style = [&](unsigned fs, TDreFontStyle dfs) {
                if (font.Style() & fs) fmt.Font.Style |= Byte(1 << dfs);
                else fmt.Font.Style &= Byte(~(1 << dfs));
            };
            style(fsBold, flsBold);
            style(fsItalic, flsItalic);
            style(fsStrikeOut, flsStrikeOut);
            fmt.Font.Underline = (font.Style() & fsUnderline) ? fu_Single : fu_None;

            // Borders: the cell's own, else what the neighbour above or to the left drew.
            {
                TPen pen;
                TCellBorders cellBorders;
                grid.GetCellBorder(c, r, &pen, cellBorders);
                TPen left, top, right, bottom;
                // Each edge gets its own copy of the pen, so the handler can recolour one without
                // touching the others. The handler takes row before column, the reverse of
                // GetCellBorder.
                left.Assign(&pen), top.Assign(&pen), right.Assign(&pen), bottom.Assign(&pen);
                if (grid.OnGetCellBorderProp) grid.OnGetCellBorderProp(&grid, r, c, &left, &top, &right, &bottom);
                // Hard borders draw the grid's lines into the file: its vertical lines are the
                // cells' left and right edges, its horizontal lines their top and bottom.
                if (opt.ExportHardBorders && grid.GetGridLineWidth() > 0) {
                    // Only an edge the cell lacks is added, so a border of its own keeps its
                    // colour.
                    const auto hard = [&](TCellBorder b, TPen& p) {
                        if (!cellBorders.Contains(b)) cellBorders << b, p.SetColor(grid.GridLineColor());
                    };
                    if (grid.Options().Contains(goVertLine)) hard(cbLeft, left), hard(cbRight, right);
                    if (grid.Options().Contains(goHorzLine)) hard(cbTop, top), hard(cbBottom, bottom);
                }
                const auto thin = [&](TDreOneBorder& b, Integer colour) {
                    b.Style = fbs_Thin;
                    b.ColorIndex = colour;
                };
                if (cellBorders.Contains(cbTop)) thin(fmt.Borders.Top, NearestColour(wb, top.Color()));
                else if (memory(c).Bottom) thin(fmt.Borders.Top, memory(c).BottomColour);
                if (cellBorders.Contains(cbLeft)) thin(fmt.Borders.Left, NearestColour(wb, left.Color()));
                else if (memory(c).Right) thin(fmt.Borders.Left, memory(c).RightColour);
                const bool hasBottom = cellBorders.Contains(cbBottom);
                const Integer bottomColour = hasBottom ? NearestColour(wb, bottom.Color()) : 0;
                if (hasBottom) thin(fmt.Borders.Bottom, bottomColour);
                // Must follow the top edge above, which reads the old entry. False is stored as
                // well, or a border would reappear further down. Under a merge three rows high the
                // entry waits through the skipped rows and reaches the first cell below it.
                for (int k = c; k <= c + spanX; ++k) memory(k).Bottom = hasBottom, memory(k).BottomColour = bottomColour;
                // For a cell at column 2 spanning one more, the neighbour is column 4. The entry
                // is not cleared on reading, so cells beside the lower rows of a merge get the
                // same left border.
                TBorderMemory& next = memory(c + spanX + 1);
                next.Right = cellBorders.Contains(cbRight);
                if (next.Right) {
                    next.RightColour = NearestColour(wb, right.Color());
                    thin(fmt.Borders.Right, next.RightColour);
                }
            }

            // White is written as no fill, so the sheet's own gridlines can show through.
            if (ColorToRGB(brush.Color()) == 0xFFFFFF) {
                fmt.FillPattern.Pattern = 1;
            } else {
                fmt.FillPattern.Pattern = 2;
                fmt.FillPattern.FgColorIndex = NearestColour(wb, brush.Color());
            }

            int angle = 0;
            if (grid.IsRotated(rc, r, angle)) {
                // Brings the angle into 0..359, then into the file's scale, where 91 to 180 turn
                // the text downward: -45 becomes 315 and is stored as 135. Angles between 90 and
                // 270 have no such form and leave the rotation as it was.
                angle = angle < 0 ? 360 - (-angle % 360) : angle % 360;
                if (angle == 360) angle = 0;
                if (angle <= 90) fmt.Rotation = Byte(angle);
                else if (angle >= 270) fmt.Rotation = Byte(450 - angle);
            }

            const AnsiString saved = grid.SaveCell(rc, r);
            // Without Unicode a cell of the Unicode editors goes as the code page's text of it,
            // not as the marker and UTF-16 bytes the grid keeps it in.
            WideString text = SupressCR(UseUnicode ? grid.GetWideCells(rc, r)
                                                   : cp949::ToWide(RorArar::CodePageText(saved)));
            // Decided on the stored contents, not on text, which the steps below may still change.
            const bool formula = !saved.empty() && SupressCR(cp949::ToWide(saved))[0] == u'=';
            // Comes before the wrap test, so a cell whose only break is a tag still wraps, and
            // before the remaining tags are stripped. Stripping needs a "</", which leaves a plain
            // "a < b" alone.
            if (!opt.ExportHTMLTags) text = BreaksFromTags(text);
            fmt.WrapText = text.find(u'\n') != WideString::npos || (grid.GetWordWrapEx() && opt.ExportWordWrapped);
            if (!opt.ExportHTMLTags && text.find(u"</") != WideString::npos)
                text = cp949::ToWide(HTMLStrip(cp949::FromWide(text)));
            fmt.HAlignment = ha == taLeftJustify ? fha_left : ha == taRightJustify ? fha_right : fha_center;
            fmt.VAlignment = va == vtaTop ? fva_top : va == vtaCenter ? fva_center : fva_bottom;
            // The handler sees the finished text and format and can change both before anything
            // below is written.
            if (OnCellFormat) OnCellFormat(&grid, rc, r, xc, xr, text, fmt);

            const auto formatMerged = [&](Integer index) {
                for (int y = xr; y <= xr + spanY; ++y)
                    for (int x = xc; x <= xc + spanX; ++x) wb.SetCellFormat(y, x, index);
            };
            if (opt.ExportCellFormats) {
                // Fresh copies for each cell, so a handler's change does not carry over to the
                // next one.
                WideString dateFormat = DateFormat, timeFormat = TimeFormat;
                if (OnDateTimeFormat) OnDateTimeFormat(&grid, rc, r, xc, xr, text, dateFormat, timeFormat);
                if (formula && opt.ExportFormulas) {
                    wb.SetCellFormula(xr, xc, text);
                } else {
                    TDreFormat used = opt.ExportCellProperties ? fmt : wb.GetFormatList(xf);
                    if (!text.empty()) wb.SetCellString(xr, xc, text, &used, dateFormat, timeFormat);
                    // A single cell with text already got its format through SetCellString. Merged
                    // blocks and empty cells need it set here, or their fill and borders would be
                    // missing.
                    if (spanX > 0 || spanY > 0 || (text.empty() && opt.ExportCellProperties)) formatMerged(wb.AddFormat(used));
                }
            } else {
                if (formula) wb.SetCellFormula(xr, xc, text);
                else if (!text.empty()) wb.SetCellValue(xr, xc, text);
                if (opt.ExportCellProperties) formatMerged(wb.AddFormat(fmt));
            }

            if (grid.GetPicture(rc, r)) ExportImage(wb, rc, r, xc, xr);
            AnsiString comment;
            if (grid.IsComment(rc, r, comment)) {
                // The note box starts in the column after the merged block, so it does not cover
                // the cell: 8 down, 14 across, 75 high and 130 wide, in the argument order
                // ExportImage uses.
                const TBiffCellRange merged = wb.GetCellMergedBounds(xr, xc);
                wb.SetCellComment(xr, xc, cp949::ToWide(comment),
                                  CalcImgCells(&wb, xr - 1, merged.Right + 1, 8, 14, 75, 130));
            }
            // Reported per written cell, with rows from 0: ten rows starting at 1 run from 0 to 8
            // of 8.
            if (OnProgress) OnProgress(this, sheetNumber_, sheetTotal_, r - gridStartRow_, grid.GetRowCountEx() - 1 - gridStartRow_);
        }
        if (opt.ExportCellProperties && grid.IsNode(r)) {
            // Only the rows under the node are outlined: a node at sheet row 5 with span 4 marks
            // rows 6 to 8. The file format has outline levels 0 to 7.
            const int level = grid.GetNodeLevel(r);
            if (level >= 0 && level <= 7) wb.SetRowOutlineLevel(xr + 1, xr + grid.GetNodeSpan(r) - 1, level);
        }
    }
    grid.ExportNotification(esExportDone, -1);
}

// A cell picture as a JPEG that moves but does not resize with the cells, placed in its cell
// as the grid aligns it.
void TDarAvodExcelIO::ExportImage(TWorkbookFile& wb, int Col, int Row, int XlsCol, int XlsRow) {
    ZIzeDavudaVeda& grid = *CurrentGrid();
    TPicture* picture = grid.GetPicture(Col, Row);
    TCellGraphic* cell = grid.GetCellGraphic(Col, Row);
    if (!picture || !cell || !picture->Graphic() || picture->Graphic()->Empty()) return;

    TMemoryStream bytes;
    // A JPEG is saved as it is; any other picture is first drawn on a bitmap, because the image is
    // always stored as xli_Jpeg.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic())) {
        jpeg->SaveToStream(&bytes);
    } else {
        TBitmap bitmap;
        bitmap.SetSize(picture->Width(), picture->Height());
        bitmap.Canvas()->Draw(0, 0, picture->Graphic());
        TJPEGImage converted;
        converted.Assign(&bitmap);
        converted.SaveToStream(&bytes);
    }

    const TPoint size = grid.GetCellGraphicSize(Col, Row);
    const TSize cellSize = grid.CellSize(Col, Row);
    // In a cell 100 wide, a picture 40 wide starts at 60 when aligned to the far edge, at 30 when
    // centred and at 1 otherwise. One too large to centre also starts at 1.
    const auto offset = [](int cellExtent, int extent, bool far, bool centre) {
        if (far) return cellExtent - extent;
        if (centre) return extent < cellExtent ? (cellExtent - extent) / 2 : 1;
        return 1;
    };
    const int x = offset(cellSize.cx, size.X, cell->CellHAlign == haRight, cell->CellHAlign == haCenter);
    const int y = offset(cellSize.cy, size.Y, cell->CellVAlign == vaBottom, cell->CellVAlign == vaCenter);
    // Uses the size the grid shows the picture at, which may differ from the picture's own;
    // vertical values come before horizontal ones.
    const TImageProperties at = CalcImgCells(&wb, XlsRow, XlsCol, y, x, size.Y, size.X);
    wb.AddImage(bytes.Bytes(), xli_Jpeg, at, at_MoveAndDontResize);
}
