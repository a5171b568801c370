#pragma once
// Free routines shared by the grid and its editors: the codings that carry multi-line cell
// text through one-line fields, text typing, number/date/cell-name parsing, small string
// searches, the HTML clipboard fragment and the condition matcher of the grid's filter.
// All texts are CP949 byte strings; positions are 1-based as in the rest of the grid.
#include "platform/rtl/SysUtils.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Graphics.h"

class TWinControl;

namespace RorArar {

enum TAutoType { atNumeric, atFloat, atString, atDate, atTime };
enum TTextType { ttText, ttHTML, ttRTF, ttFormula, ttURL, ttUnicode };

// Marker in front of a cell text that holds UTF-16 code units, two bytes each, high first.
inline constexpr char WideStrMarker[] = "|\\";

// ---- Codings of line breaks -----------------------------------------------------------
AnsiString LfToFile(const AnsiString& s);
AnsiString FileToLf(const AnsiString& s, bool Multiline);
AnsiString LineFeedsToCSV(const AnsiString& s);
AnsiString LineFeedsToCSVNQ(const AnsiString& s);
AnsiString CSVToLineFeeds(const AnsiString& s);
AnsiString CSVQuotes(const AnsiString& s);
AnsiString DoubleToSingleChar(char Ch, const AnsiString& s);
AnsiString LineFeedsToJava(const AnsiString& s);
AnsiString JavaToLineFeeds(const AnsiString& s);
AnsiString LFToCLF(const AnsiString& s);
AnsiString CLFToLF(const AnsiString& s);
AnsiString LineFeedsToXLS(const AnsiString& s);
AnsiString CRToLF(const AnsiString& s);
AnsiString HTMLLineBreaks(const AnsiString& s);
AnsiString EncodeWideStr(const WideString& w);
WideString DecodeWideStr(const AnsiString& s);
// A cell text as code-page text: a wide one converted (what the code page cannot hold as the
// conversion gives it), any other as it is.
AnsiString CodePageText(const AnsiString& s);

// ---- Lines ------------------------------------------------------------------------------
AnsiString GetNextLine(AnsiString& Text, bool Multiline);
int LinesInText(const AnsiString& Text, bool Multiline);

// ---- Typing and parsing -----------------------------------------------------------------
TAutoType IsType(const AnsiString& s);
TTextType TextType(const AnsiString& s, bool HTML);
AnsiString RemoveSeps(const AnsiString& s);
AnsiString FixDecimalSeparator(const AnsiString& s);
bool IsDateStr(const AnsiString& s);
// Month/day/year and day/month/year texts; 0 when the text does not parse, EConvertError
// for an impossible date. Years 0-25 are 20xx, 26-99 19xx; longer years stay as written.
TDateTime StrToShortdateUS(const AnsiString& s);
TDateTime StrToShortDateEU(const AnsiString& s);
TDateTime GetNextDate(TDateTime D, Word Years, Word Months, Word Days, double Step);
bool NameToCell(const AnsiString& Name, TPoint& Cell);
bool IsURL(const AnsiString& s);
void StripURLProtocol(AnsiString& s);
AnsiString ShiftCase(const AnsiString& s);
void StringToPassword(AnsiString& s, char Ch);
AnsiString RectString(const TRect& R);
// "RRGGBB" of an RGB colour value (system colours are the caller's to convert).
AnsiString HTMLColor(TColor Color);
// Each of red, green and blue halved.
TColor DarkenColor(TColor Color);
int CheckLimits(int Value, int Min, int Max);

// ---- String searches --------------------------------------------------------------------
int CharPos(char Ch, const AnsiString& s);
int VarCharPos(char Ch, const AnsiString& s, int& Pos);
int VarCharPosNC(char Ch, const AnsiString& s, int& Pos);
int VarPos(const AnsiString& Sub, const AnsiString& s, int& Pos);
int FIPos(const AnsiString& Sub, const AnsiString& s);
AnsiString GetToken(AnsiString& s, const AnsiString& Delimiter);
char FirstChar(const AnsiString& Charset, const AnsiString& s);
int SinglePos(char Ch, const AnsiString& s, int& Pos);
int NumSingleChar(char Ch, const AnsiString& s);
int NumChar(char Ch, const AnsiString& s);
int NumCharInStr(char Ch, const AnsiString& s);
int StrPosWide(const WideString& Sub, const WideString& s);
AnsiString StringListToText(TStrings* List);
bool IsInGridRect(const TRect& R, int Col, int Row);
inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

// ---- Code pages and clipboard ------------------------------------------------------------
void StringToOem(AnsiString& s);
void OemToString(AnsiString& s);
// Wraps an HTML fragment (CP949) for the "HTML Format" clipboard data. The result is UTF-8,
// as the header's charset says, and its offsets count UTF-8 bytes.
void MakeFragment(AnsiString& Html);

// ---- Condition matching (the grid's filter and text search) ------------------------------
bool MatchStrEx(const AnsiString& Condition, const AnsiString& Text, bool CaseSensitive);
bool MatchStr(const AnsiString& Pattern, const AnsiString& Text, bool CaseSensitive);
bool Matches(const AnsiString& Pattern, const AnsiString& Text);

// ---- Drawing (the small figures of grid cells and grid controls) -------------------------
// Bands of colour from FromColor to ToColor, left to right or top to bottom, each one pixel
// wider than its share; ToColor clNone fills the rectangle with FromColor.
void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                  bool Horizontal);
// The colour Position steps into a gradient over End - Start steps (Position counts from 0).
TColor GradientAt(TColor FromColor, TColor ToColor, int Start, int End, int Position);
// A progress bar: the done part in Color with TextColor, the rest in ColorTo with TextColorTo,
// the text centred over both. With a Format the value is formatted and the percentage is
// (Value - Min) of Max; without one the text is "Value%" and Value the percentage. Printing:
// the canvas's y axis grows upward (a print mapping), R's top above its bottom.
void DrawProgressLin(TCanvas* Canvas, TRect R, TColor Color, TColor TextColor, TColor ColorTo,
                     TColor TextColorTo, int Value, int MarginX, int MarginY, int Min, int Max,
                     const AnsiString& Format, TColor BorderColor, bool Printing);
// A circle with a slice in Color running clockwise from twelve o'clock. Printing: the
// canvas's y axis grows upward (R's top above its bottom), as for DrawProgressLin.
void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor Color, int Percent, bool Printing);
// A bar from the centre, left for negative and right for positive values of -Range..Range.
void DrawRangeIndicator(TCanvas* Canvas, TRect R, int Value, int Range, bool ShowValue,
                        TColor NegativeColor, TColor PositiveColor);
// A red zig-zag under ErrLen bytes of Text from byte ErrFrom (1-based), measured with the
// canvas font; a range running past the text stops just after its end, one starting outside
// the text (or of no length) draws nothing.
void DrawErrorLines(TWinControl* Parent, TCanvas* Canvas, const AnsiString& Text, const TRect& R,
                    int OffsetY, int ErrFrom, int ErrLen);
// The drop-down button of a combo box at the right end of R.
void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed);
// Bitmap at R's top-left corner, unscaled, its top-left pixel's colour shown as BackColor.
void DrawBitmapTransp(TCanvas* Canvas, TBitmap* Bitmap, TColor BackColor, const TRect& R);
// The same with a named bitmap of the program; EResNotFound when there is none.
void DrawBitmapResourceTransp(TCanvas* Canvas, TColor BackColor, const TRect& R,
                              const AnsiString& ResourceName);
// Layered windows do not exist here: both answer true and change nothing.
bool DynaLink_UpdateLayeredWindow(HWND hwnd, HDC hdcDst, TPoint* pptDst, TSize* psize,
                                  HDC hdcSrc, TPoint* pptSrc, COLORREF crKey,
                                  BLENDFUNCTION* pblend, DWORD dwFlags);
bool DynaLink_SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, Byte bAlpha, DWORD dwFlags);

}  // namespace RorArar
