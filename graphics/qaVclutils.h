#pragma once
// Free routines of the graphics utilities: rectangle and dialog-unit arithmetic, centring
// controls, message boxes and error raising, loading libraries, memory blocks, command-line
// and string routines, the nested wait cursor and the system's version text; and the drawing
// half: gradients, check patterns, cells cut out of picture strips and text fitted to cells.
#include <span>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/ScreenCanvas.h"
#include "platform/system/ComObj.h"

// The cursor StartWait shows.
extern TCursor WaitCursor;

// ---- Geometry and units ------------------------------------------------------------------
int WidthOf(const TRect& R);
int HeightOf(const TRect& R);
// Edges included: a point on the right or bottom edge is inside.
bool PointInRect(const TPoint& P, const TRect& R);
// Winding fill of the polygon Points[0..Count-1].
bool PointInPolyRgn(const TPoint& P, std::span<const TPoint> Points);
int DialogUnitsToPixelsX(int DlgUnits);
int DialogUnitsToPixelsY(int DlgUnits);
int PixelsToDialogUnitsX(int PixUnits);
int PixelsToDialogUnitsY(int PixUnits);
// The desktop's work area; (0, 0, screen width, screen height) when the system has none.
TRect ScreenWorkArea();
// The colour's RGB value, palette-relative (0x02000000 added).
COLORREF PaletteColor(TColor Color);
// The number of entries of the palette; 0 for none.
int PaletteEntries(const HPALETTE& Palette);

// ---- Controls -----------------------------------------------------------------------------
// An MDI child in the main form's client area, another form on the screen, a control in its
// parent's client area; never at a negative position, its size kept.
void CenterControl(TControl* Control);

// ---- Windows -----------------------------------------------------------------------------------
// Windows here are this program's own (other programs' are out of reach): a handle is a
// control's window, found by FindControl; a null or unknown handle does nothing.
// Centred on the screen, its size kept, without activating it; placed at 0 where it is larger.
void CenterWindow(HWND Wnd);
// An MDI frame's client window (TCustomForm::ClientHandle) with or without its sunken edge;
// nothing for a null window.
void ShowMDIClientEdge(HWND ClientHandle, bool ShowEdge);
// The class name of the window's control; empty for an unknown window.
AnsiString WindowClassName(HWND Wnd);
// Shows (SW_SHOW, SW_SHOWNORMAL), maximises (SW_SHOWMAXIMIZED) or hides (SW_HIDE) the
// window; there is no show animation to turn off. Returns whether it was visible before.
bool ShowWinNoAnimate(HWND Handle, int CmdShow);
// Nothing for a disabled window; otherwise brought to the front (restored first with
// Restore unless maximised) and focused.
void SwitchToWindow(HWND Wnd, bool Restore);
void ActivateWindow(HWND Wnd);
// The program's form of that class name and caption (an empty one matching any); null when
// both are empty or none matches.
HWND FindPrevInstance(const AnsiString& MainFormClass, const AnsiString& ATitle);
// Activates the form FindPrevInstance finds; false when there is none. Another copy of the
// program is never found: the single-instance lock keeps it from starting.
bool ActivatePrevInstance(const AnsiString& MainFormClass, const AnsiString& ATitle);
// Puts the form inside the container as a borderless child: aligned as asked (alNone keeps
// its place, moved by the container's client origin), then shown or hidden.
void MergeForm(TWinControl* AControl, TCustomForm* AForm, TAlign Align, bool Show);
// Whether one of the program's forms is active.
bool IsForegroundTask();
// Takes one queued message of that number for the window out of the queue; a quit request
// taken so is queued again with its exit code, so that the program still ends.
void KillMessage(HWND Wnd, UINT Msg);

// ---- Messages, errors and libraries ---------------------------------------------------------
int MsgBox(const AnsiString& Caption, const AnsiString& Text, int Flags);
int MsgDlg(const AnsiString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx);
// "Function not yet implemented" in an information box, then a silent abort.
[[noreturn]] void NotImplemented();
// Nothing for 0; otherwise EOSError "System Error.  Code: %d.\r\n%s" (the platform's
// EOSError keeps its code in the message only).
void RaiseWin32Error(int ErrorCode);
// Raises the last system error (errno) when Ok is false.
void CheckWin32(bool Ok);
AnsiString ResStr(const AnsiString& Ident);
void Beep();
// dlopen; EOSError with the loader's text when the library cannot be loaded.
void* LoadDLL(const AnsiString& LibName);
// No library here registers a server: always false, after loading and unloading the module.
bool RegisterServer(const AnsiString& ModuleName);
// The design drops a reference to the automation library kept loaded for OLE; no such
// library is ever loaded here (automation servers cannot be created), so nothing is held.
void FreeUnusedOle();

// ---- Memory blocks ---------------------------------------------------------------------------
// Zero-filled blocks that know their size; nullptr for a size of 0 or less.
void* AllocMemo(Int64 Size);
void* ReallocMemo(void* fpBlock, Int64 Size);  // new bytes zero-filled
void FreeMemo(void*& fpBlock);
Int64 GetMemoSize(void* fpBlock);
bool CompareMem(const void* fpBlock1, const void* fpBlock2, Int64 Size);
void HugeInc(Byte*& HugePtr, Int64 Amount);
void HugeDec(Byte*& HugePtr, Int64 Amount);
Byte* HugeOffset(Byte* HugePtr, Int64 Amount);
void HMemCpy(void* DstPtr, const void* SrcPtr, Int64 Amount);
// Moves Count 32-bit items of Base from SrcIndex to DstIndex (overlap allowed).
void HugeMove(std::int32_t* Base, Int64 DstIndex, Int64 SrcIndex, Int64 Count);

// ---- Strings ----------------------------------------------------------------------------------
// The whole value; empty when the variable is not set.
AnsiString GetEnvVar(const AnsiString& VarName);
// Token 0 is the program; the others, quoted again when they hold a space, joined by spaces.
// A quote left open runs to the end of the text.
void SplitCommandLine(const AnsiString& CmdLine, AnsiString& ExeName, AnsiString& Params);
AnsiString AnsiUpperFirstChar(const AnsiString& S);
// A zero-terminated copy, released with StrDispose.
char* StrPAlloc(const AnsiString& S);
void StrDispose(char* S);
// The text's own characters, zero-terminated (valid while the text is not changed).
char* StringToPChar(AnsiString& S);
// Without its leading "T" or "t" when longer than one character.
AnsiString DropT(const AnsiString& S);
// Two or more values: an array of them; one value: that value; none: null.
Variant MakeVariant(const std::vector<Variant>& Values);

// ---- Wait cursor and version ------------------------------------------------------------------
void StartWait();
void StopWait();
// "Windows NT 6.01.7601 Service Pack 1" on the design's system; here the kernel's name and
// release from uname in the same format.
AnsiString GetWindowsVersion();
// Processes the application's messages for at least MSecs milliseconds.
void Delay(int MSecs);

// ---- Drawing ------------------------------------------------------------------------------------
enum TFillDirection { fdTopToBottom, fdBottomToTop, fdLeftToRight, fdRightToLeft };
// Colors bands (at most one per pixel, at least 2) from StartColor to EndColor; the pixels left
// over at the far end take the colour of that end.
void GradientFillRect(TCanvas* Canvas, const TRect& ARect, TColor StartColor, TColor EndColor,
                      TFillDirection Direction, Byte Colors);
// An 8 x 8 checkerboard: Color2 where column and row are both even or both odd, else Color1.
TBitmap* CreateTwoColorsBrushPattern(TColor Color1, TColor Color2);
// Cell Index of a strip of Cols x Rows cells into Dest (cell size: the strip's size divided).
void AssignBitmapCell(TGraphic* Source, TBitmap* Dest, int Cols, int Rows, int Index);
// The graphic centred in the rectangle.
void DrawCellBitmap(TCustomControl* Control, int ACol, int ARow, TGraphic* Graphic, const TRect& Rect);
// The text, or as many of its first characters as fit followed by "..."; whole CP949
// characters are kept.
AnsiString MinimizeText(const AnsiString& Text, TCanvas* Canvas, int MaxWidth);
// The average width of the 52 letters and the text height.
TPoint GetAveCharSize(TCanvas* Canvas);

// Draws the source rectangle stretched into (X, Y, W, H), leaving the pixels of
// TransparentColor out. The palette of the design has no use here and is not taken.
void StretchBltTransparent(TCanvas* DstDC, int DstX, int DstY, int DstW, int DstH, TCanvas* SrcDC, int SrcX,
                           int SrcY, int SrcW, int SrcH, TColor TransparentColor);
void DrawTransparentBitmap(TCanvas* DC, TBitmap* Bitmap, int DstX, int DstY, TColor TransparentColor);
// clNone: drawn as it is; clDefault: the bitmap's bottom-left pixel is transparent. A width
// or height below 1 takes the bitmap's; an empty source rectangle the whole bitmap.
void StretchBitmapRectTransparent(TCanvas* Dest, int DstX, int DstY, int DstW, int DstH, const TRect& SrcRect,
                                  TBitmap* Bitmap, TColor TransparentColor);
void DrawBitmapRectTransparent(TCanvas* Dest, int DstX, int DstY, const TRect& SrcRect, TBitmap* Bitmap,
                               TColor TransparentColor);
void DrawBitmapTransparent(TCanvas* Dest, int DstX, int DstY, TBitmap* Bitmap, TColor TransparentColor);
// A new bitmap in BackColor with the source's pixels that are not OutlineColor embossed: the
// highlight one pixel right and down, the shadow over it.
TBitmap* CreateDisabledBitmapEx(TBitmap* FOriginal, TColor OutlineColor, TColor BackColor, TColor HighlightColor,
                                TColor ShadowColor, bool DrawHighlight);
TBitmap* CreateDisabledBitmap(TBitmap* FOriginal, TColor OutlineColor);
// Darkens one pixel in four along diagonals (pattern rows 0x11, 0x22, 0x44, 0x88).
void ShadeRect(TCanvas* DC, const TRect& Rect);

enum TVertAlignment { vaTopJustify, vaCenter, vaBottomJustify };
void WriteText(TCanvas* ACanvas, const TRect& ARect, int DX, int DY, const AnsiString& Text, TAlignment Alignment,
               bool WordWrap, bool ARightToLeft = false);
void DrawCellTextEx(TCustomControl* Control, int ACol, int ARow, const AnsiString& S, const TRect& ARect,
                    TAlignment Align, TVertAlignment VertAlign, bool WordWrap, bool ARightToLeft = false);
// Word wrap exactly for centred text.
void DrawCellText(TCustomControl* Control, int ACol, int ARow, const AnsiString& S, const TRect& ARect,
                  TAlignment Align, TVertAlignment VertAlign, bool ARightToLeft = false);

// Inverts the rectangle between the two corners on the screen.
void PaintInverseRect(const TPoint& RectOrg, const TPoint& RectEnd);
// A focus frame Width times on the screen, one pixel further in each time; drawn again it
// goes.
void DrawInvertFrame(const TRect& ScreenRect, int Width);

// ---- Resources ------------------------------------------------------------------------------
// The resource type of cursors: the bytes of a .cur file.
inline constexpr const char* RT_CURSOR = "CURSOR";
// The resource type of animated cursors: the bytes of an .ani file.
inline constexpr const char* RT_ANICURSOR = "ANICURSOR";
// The animated-cursor resource as a cursor handle (its first frame, with its hot spot: a
// cursor here shows one picture); null when there is none or it cannot be read. The caller
// destroys it.
HCURSOR LoadAniCursor(HINSTANCE Instance, const AnsiString& ResID);
// EResNotFound "Resource %s not found".
[[noreturn]] void ResourceNotFound(const AnsiString& ResID);
// The cursor resource (a .cur file), or else the animated-cursor resource, into the first
// screen cursor slot from 100 that still holds the default cursor; returns the slot.
// EResNotFound when neither exists,
// EOutOfResources "Out of system resources" when every slot up to 32767 is taken.
TCursor DefineCursor(HINSTANCE Instance, const AnsiString& ResID);
// A new bitmap of the named bitmap resource; nullptr when it cannot be loaded.
TBitmap* MakeModuleBitmap(HINSTANCE Module, const AnsiString& ResID);
TBitmap* MakeBitmap(const AnsiString& ResID);
TBitmap* MakeBitmapID(Word ResID);
// A new bitmap of the source's size in NewColor with the source's pixels drawn over it, those
// of Color left out (so they show NewColor).
TBitmap* ChangeBitmapColor(TBitmap* Bitmap, TColor Color, TColor NewColor);
// A new font of Font's face, height, styles, character set and pitch, its text turned by
// Angle degrees counter-clockwise; the face "Default" (any case) is the default font's. The
// design hands out a font handle; here the font object is what drawing takes.
TFont* CreateRotatedFont(TFont* Font, int Angle);
// Paints what lies behind Control into Canvas (Control's own coordinates): the parent's
// background, then each visible graphic sibling before Control that overlaps it, all marked
// csPaintCopy while they paint. Nothing without a control or a parent.
void CopyParentImage(TControl* Control, TCanvas* Canvas);
// A new bitmap of the icon's size in BackColor with the icon drawn on it, BackColor its
// transparent colour.
TBitmap* CreateBitmapFromIcon(TIcon* Icon, TColor BackColor);
// A new icon of the bitmap with the pixels of TransparentColor (clDefault: the bitmap's own
// transparent colour) left out.
TIcon* CreateIconFromBitmap(TBitmap* Bitmap, TColor TransparentColor);
// The resource type of icons: the bytes of a .ico file.
inline constexpr const char* RT_ICON = "ICON";
// A new icon of the icon resource; nullptr when it cannot be loaded.
TIcon* MakeModuleIcon(HINSTANCE Module, const AnsiString& ResID);
TIcon* MakeIcon(const AnsiString& ResID);
TIcon* MakeIconID(Word ResID);
// Image Index of the list as a flat silhouette: HighlightColor one pixel right and down
// (with DrawHighlight), GrayColor over it, wherever the image is opaque.
void ImageListDrawDisabled(TCustomImageList* Images, TCanvas* Canvas, int X, int Y, int Index, TColor HighlightColor,
                           TColor GrayColor, bool DrawHighlight);
