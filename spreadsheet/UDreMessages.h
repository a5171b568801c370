#pragma once
// Plain value records that the spreadsheet file interface and the record layer exchange.
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/System.h"

// The value of a cell. The platform has no variant type, so the engine keeps its own:
// unassigned, null, boolean, integer, floating point, date, 16-bit text or 8-bit (CP949) text.
struct TVarNull {
    friend bool operator==(const TVarNull&, const TVarNull&) = default;
};
using TBiffVariant = std::variant<std::monostate, TVarNull, bool, Int64, double, TDateTime, WideString, AnsiString>;

inline bool VarIsEmpty(const TBiffVariant& v) { return std::holds_alternative<std::monostate>(v); }
inline bool VarIsNull(const TBiffVariant& v) { return std::holds_alternative<TVarNull>(v); }
// The value as text, as the class library converts a variant (numbers with 15 significant
// digits, dates as the short date and the long time unless it is midnight, booleans as
// "True"/"False", empty and null as ""). A date that no calendar day holds (not finite, or
// outside the years 1-9999) is written as its number.
WideString VarToWideStr(const TBiffVariant& v);
// Whether a date-time number falls on a calendar day (finite, years 1-9999).
bool IsCalendarDate(double v);
// The value as a number; text that is no number raises EConvertError.
double VarToDouble(const TBiffVariant& v);

enum TDreFontStyle { flsBold, flsItalic, flsStrikeOut, flsSuperscript, flsSubscript };
using TDreFontStyles = Byte;  // a set of TDreFontStyle bits
enum TDreUnderline : Byte { fu_None, fu_Single, fu_Double, fu_SingleAccounting, fu_DoubleAccounting };

struct TDreFont {
    WideString Name;
    Integer Size20 = 200;
    Integer ColorIndex = 0;
    TDreFontStyles Style = 0;
    TDreUnderline Underline = fu_None;
    Byte Family = 0;
    Byte CharSet = 0;
};

enum TDreBorderStyle : Byte {
    fbs_None, fbs_Thin, fbs_Medium, fbs_Dashed, fbs_Dotted, fbs_Thick, fbs_Double, fbs_Hair,
    fbs_Medium_dashed, fbs_Dash_dot, fbs_Medium_dash_dot, fbs_Dash_dot_dot,
    fbs_Medium_dash_dot_dot, fbs_Slanted_dash_dot
};
struct TDreOneBorder {
    TDreBorderStyle Style = fbs_None;
    Integer ColorIndex = 0;
};
enum TDreDiagonalBorder : Byte { fdb_None, fdb_DiagDown, fdb_DiagUp, fdb_Both };
struct TDreBorders {
    TDreOneBorder Left, Right, Top, Bottom, Diagonal;
    TDreDiagonalBorder DiagonalStyle = fdb_None;
};
using TDrePatternStyle = Byte;  // the fill pattern + 1: 1 no fill, 2 solid
struct TDreFillPattern {
    TDrePatternStyle Pattern = 1;
    Integer FgColorIndex = 0;
    Integer BgColorIndex = 0;
};
enum THDreAlignment : Byte {
    fha_general, fha_left, fha_center, fha_right, fha_fill, fha_justify, fha_center_across_selection
};
enum TVDreAlignment : Byte { fva_top, fva_center, fva_bottom, fva_justify };

struct TDreFormat {
    TDreFont Font;
    TDreBorders Borders;
    WideString Format;
    TDreFillPattern FillPattern;
    THDreAlignment HAlignment = fha_general;
    TVDreAlignment VAlignment = fva_bottom;
    bool Locked = true;
    bool Hidden = false;
    Integer Parent = 0;
    bool WrapText = false;
    bool ShrinkToFit = false;
    Byte Rotation = 0;
    Byte Indent = 0;
};
using PDreFormat = TDreFormat*;

struct TBiffCellValue {
    TBiffVariant Value;
    Integer XF = -1;
    bool IsFormula = false;
};

// Both ends included.
struct TBiffCellRange {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    friend bool operator==(const TBiffCellRange&, const TBiffCellRange&) = default;
};

struct TClientAnchor {
    Word Flag = 0;
    Word Col1 = 0, Dx1 = 0, Row1 = 0, Dy1 = 0;
    Word Col2 = 0, Dx2 = 0, Row2 = 0, Dy2 = 0;
};

struct TImageProperties {
    Integer Col1 = 0, dx1 = 0, Row1 = 0, dy1 = 0;
    Integer Col2 = 0, dx2 = 0, Row2 = 0, dy2 = 0;
    WideString FileName;
};

enum TDreAnchorType { at_MoveAndResize, at_MoveAndDontResize, at_DontMoveAndDontResize };
enum TBiffImgTypes { xli_Emf, xli_Wmf, xli_Jpeg, xli_Png, xli_Bmp, xli_Unknown };
enum TBiffSheetVisible { sv_Visible, sv_Hidden, sv_VeryHidden };

enum THyperLinkType { hl_URL, hl_LocalFile, hl_UNC, hl_CurrentWorkbook };
struct THyperLink {
    THyperLinkType LinkType = hl_URL;
    WideString Description, TargetFrame, TextMark, Text, Hint;
};

struct TBiffMargins {
    long double Left = 0, Top = 0, Right = 0, Bottom = 0, Header = 0, Footer = 0;
};

struct TRTFRun {
    Word FirstChar = 0;
    Word FontIndex = 0;
    friend bool operator==(const TRTFRun&, const TRTFRun&) = default;
};
using TRTFRunList = std::vector<TRTFRun>;

struct TRichString {
    WideString Value;
    TRTFRunList RTFRuns;
};

// Column letters of a 1-based column number ("A", "Z", "AA", ...).
AnsiString EncodeColumn(int column);

// The range with both rows moved by deltaRow and both columns by deltaCol.
inline TBiffCellRange OffsetRange(const TBiffCellRange& range, Integer deltaRow, Integer deltaCol) {
    return TBiffCellRange{range.Left + deltaCol, range.Top + deltaRow, range.Right + deltaCol, range.Bottom + deltaRow};
}

// The texts of a Boolean cell value, as cells show them.
inline constexpr const char16_t* TxtTrue = u"TRUE";
inline constexpr const char16_t* TxtFalse = u"FALSE";

// Letters a-z as A-Z and nothing else: sheet, function and defined names compare so.
inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }
inline WideString AsciiUpper(WideString text) {
    for (char16_t& c : text) c = AsciiUpper(c);
    return text;
}

// Replaces every occurrence of oldText by newText, comparing in ASCII upper case, except
// inside double-quoted parts of the text (each double quote toggles them).
WideString StringReplaceSkipQuotes(const WideString& text, const WideString& oldText, const WideString& newText);

// Messages of the import and export component and the file object.
namespace DreMessages {
inline constexpr const char* ErrNoZIzeGrid = "There is no ZIzeDavudaVeda assigned to this component";
inline constexpr const char* ErrInvalidSheetName = "Invalid sheet name: \"%s\"";
// Sheet, picture, named-range and hyperlink indexes of the file interface and the import.
inline constexpr const char* ErrIndexOutBounds = "The index \"%d\" of the property \"%s\" is not in the range %d-%d";
inline constexpr const char* ErrNoOpenFile = "There is no open file";
inline constexpr const char* ErrCantFindFile = "Can't find the file \"%s\"";
inline constexpr const char* ErrFileIsAFolder = "\"%s\" is a folder, not a workbook file";
inline constexpr const char* ErrFileIsNotOrdinary = "\"%s\" is not an ordinary file (a pipe, a device or a broken link)";
inline constexpr const char* ErrFileInUse = "Can't write to file \"%s\". Check it is not in use by another user";
inline constexpr const char* DefaultOverwriteMessage = "File %s already exists\rOk to overwrite ?";
// Further texts of the same table, kept with their values though nothing here shows them: the
// marks of a row to delete and of a page break, a date-time pattern, the picture type names,
// the temporary-file prefix and version of the engine, and a picture message.
inline constexpr const char* MarkedRowStr = "...delete row...";
inline constexpr const char* HPageBreakStr = "...page break...";
inline constexpr const char* DefaultDateTimeFormat = "mm/dd/yyyy hh:mm";
inline constexpr const char* xls_Emf = "EMF";
inline constexpr const char* xls_Wmf = "WMF";
inline constexpr const char* xls_Jpeg = "JPEG";
inline constexpr const char* xls_Png = "PNG";
inline constexpr const char* DoreRedTempPrefix = "dre";
inline constexpr const char* DoreRedVersion = "2.6.10";
inline constexpr const char* ErrInvalidWmf = "Wmf file is invalid";
}  // namespace DreMessages
