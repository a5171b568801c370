/*
 * Collects free helper functions for the graphics utilities: geometry, messages and errors, memory
 * blocks, command-line text, wait cursors, drawing, resources and windows. The transparent drawing
 * helpers lead to StretchBltTransparent, and cell text goes through DrawCellTextEx to WriteText.
 * Functions that return a new bitmap, font or icon pointer leave its deletion to the caller.
 * StartWait and StopWait share a counter and a saved cursor, so their calls must be paired. Blocks
 * from AllocMemo carry a hidden size and must be resized and released by ReallocMemo and FreeMemo.
 * The bitmap and icon loaders answer a failed load with null, while DefineCursor and LoadDLL
 * throw.
 */
#include "graphics/qaVclutils.h"

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/utsname.h>

#include "graphics/AniFile.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/SystemInfo.h"
#include "platform/controls/WindowFrame.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/IconInfo.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"

// StartWait reads this at the outermost call, so a change made during a wait shows only from the
// next wait on.
TCursor WaitCursor = crHourGlass;

// ---- Geometry and units -------------------------------------------------------------------
int WidthOf(const TRect& R) { return R.Right - R.Left; }
int HeightOf(const TRect& R) { return R.Bottom - R.Top; }

// All four edges count as inside: for (0, 0, 8, 8) the point (8, 8) is in, although filling that
// rectangle stops at pixel 7.
bool PointInRect(const TPoint& P, const TRect& R) {
    return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}

bool PointInPolyRgn(const TPoint& P, std::span<const TPoint> Points) {
    if (Points.empty()) return false;
    // With WINDING, the overlapping parts of a self-crossing outline wound the same way count as
    // inside. The region lives for this one test and must be deleted again below.
    HRGN rgn = CreatePolygonRgn(Points.data(), int(Points.size()), WINDING);
    bool in = PtInRegion(rgn, P.X, P.Y);
    DeleteObject(rgn);
    return in;
}

namespace {
// The base units come packed in one number, the width in the low word and the height in the high
// word.
int BaseX() { return Word(GetDialogBaseUnits()); }
int BaseY() { return Word(GetDialogBaseUnits() >> 16); }
}  // namespace

// A dialog unit is a quarter of the base width or an eighth of the base height. Division
// truncates, so a round trip can lose a unit: with a base width of 7, 3 units give 5 pixels, and 5
// pixels give back 2 units.
int DialogUnitsToPixelsX(int DlgUnits) { return DlgUnits * BaseX() / 4; }
int DialogUnitsToPixelsY(int DlgUnits) { return DlgUnits * BaseY() / 8; }
int PixelsToDialogUnitsX(int PixUnits) { return PixUnits * 4 / BaseX(); }
int PixelsToDialogUnitsY(int PixUnits) { return PixUnits * 8 / BaseY(); }

TRect ScreenWorkArea() {
    TRect r;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0)) return r;
    // If the work area cannot be queried, the whole screen stands in for it.
    return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// System colours are resolved to plain RGB first, because the high byte is then set to mark the
// value as palette-relative.
COLORREF PaletteColor(TColor Color) { return ColorToRGB(Color) | 0x02000000; }

int PaletteEntries(const HPALETTE& Palette) { return Palette ? int(Palette->size()) : 0; }

// ---- Controls -----------------------------------------------------------------------------
void CenterControl(TControl* Control) {
    if (!Control) return;
    int availW, availH;
    auto* form = dynamic_cast<TCustomForm*>(Control);
    // An MDI child is centred in the main form's client area. Without an application or main form
    // it falls through to the screen, like other forms.
    if (form && form->FormStyle() == fsMDIChild && Application && Application->MainForm()) {
        availW = Application->MainForm()->ClientWidth();
        availH = Application->MainForm()->ClientHeight();
    } else if (form) {
        availW = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
        availH = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
    } else if (TWinControl* parent = Control->Parent()) {
        // The parent's window is made to exist before its client size is read.
        parent->HandleNeeded();
        availW = parent->ClientWidth();
        availH = parent->ClientHeight();
    } else {
        // A control that is no form and has no parent has nothing to be centred in and stays where
        // it is.
        return;
    }
    // Clamping at 0 keeps the top left corner in view when the control is larger than the area:
    // with 100 available and a width of 140 the sum gives -20, and 0 is used.
    Control->SetBounds(std::max(0, (availW - Control->Width()) / 2), std::max(0, (availH - Control->Height()) / 2),
                       Control->Width(), Control->Height());
}

// ---- Messages, errors and libraries -----------------------------------------------------------
int MsgBox(const AnsiString& Caption, const AnsiString& Text, int Flags) {
    // The caption comes first in this function but second in the call. Application must already
    // exist, as it is not checked here.
    return Application->MessageBox(Text, Caption, unsigned(Flags));
}

int MsgDlg(const AnsiString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx) {
    return MessageDlg(Msg, AType, AButtons, HelpCtx);
}

void NotImplemented() {
    // The cursor is set back directly, so that the dialog does not appear under a wait cursor; the
    // StartWait count is left as it was.
    if (Screen) Screen->SetCursor(crDefault);
    MessageDlg("Function not yet implemented", mtInformation, {mbOK}, 0);
    // Abort raises the silent exception, so control does not come back to the caller's next
    // statement.
    Abort();
}

void RaiseWin32Error(int ErrorCode) {
    // Zero means no error, so this is the one case in which the function returns.
    if (ErrorCode == 0) return;
    throw EOSError(Format("System Error.  Code: %d.\r\n%s", ErrorCode, SysErrorMessage(ErrorCode)));
}

void CheckWin32(bool Ok) {
    if (Ok) return;
    // errno is read at once, because later library calls may overwrite it.
    int code = errno;
    // A zero code must be handled here: RaiseWin32Error would return without throwing, and the
    // failure would pass unnoticed.
    if (code == 0) throw EOSError("A call to an OS function failed");
    RaiseWin32Error(code);
}

AnsiString ResStr(const AnsiString& Ident) { return Ident; }

void Beep() { MessageBeep(MB_OK); }

void* LoadDLL(const AnsiString& LibName) {
    // RTLD_NOW resolves the library's symbols during the load, so an unresolved one fails here and
    // not at its first use. The caller owns the handle and closes it with dlclose.
    void* h = dlopen(LibName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        // The code in the message is fixed at 2; the actual reason is in the dlerror text,
        // replaced by an empty string when there is none.
        throw EOSError(Format("System Error.  Code: %d.\r\n%s", 2, AnsiString(why ? why : "")));
    }
    return h;
}

bool RegisterServer(const AnsiString& ModuleName) {
    // The servers the design registers are Windows libraries; none exists here. The module
    // is still loaded, so that its failure is reported, and unloaded again.
    dlclose(LoadDLL(ModuleName));
    // False is the result even when the module loaded; a module that cannot be loaded leaves as
    // the exception from LoadDLL.
    return false;
}

// ---- Memory blocks ---------------------------------------------------------------------------
// A block keeps its size in front of the bytes it hands out.
namespace {
// The size needs only 8 bytes, but 16 are reserved so that the pointer handed out keeps a 16-byte
// alignment given by the allocator.
constexpr Int64 Header = 16;
// Valid only for a non-null pointer that came from AllocMemo or ReallocMemo; for others it would
// read foreign memory.
Int64& SizeOf(void* block) { return *reinterpret_cast<Int64*>(static_cast<Byte*>(block) - Header); }
}  // namespace

// Returns a zero-filled block, or null for a size of 0 or less. The result points 16 bytes into
// the real allocation, so it must go to FreeMemo and not to free.
void* AllocMemo(Int64 Size) {
    if (Size <= 0) return nullptr;
    Byte* raw = static_cast<Byte*>(std::calloc(size_t(Size + Header), 1));
    if (!raw) throw EOutOfMemory("Out of memory");
    *reinterpret_cast<Int64*>(raw) = Size;
    return raw + Header;
}

// Resizes a block and zeroes the bytes it gains: growing from 10 to 30 keeps bytes 0 to 9 and
// clears 10 to 29. The pointer is passed by value, so the caller must go on with the result and
// drop the old pointer.
void* ReallocMemo(void* fpBlock, Int64 Size) {
    if (!fpBlock) return AllocMemo(Size);
    if (Size <= 0) {
        // This sets only the local copy to null; the caller learns of the release from the null
        // result.
        FreeMemo(fpBlock);
        return nullptr;
    }
    // The old size is needed after the realloc, which may move the block and make fpBlock invalid.
    Int64 old = SizeOf(fpBlock);
    Byte* raw = static_cast<Byte*>(std::realloc(static_cast<Byte*>(fpBlock) - Header, size_t(Size + Header)));
    // A failed realloc leaves the old block untouched, so the caller still owns it when this
    // throws.
    if (!raw) throw EOutOfMemory("Out of memory");
    if (Size > old) std::memset(raw + Header + old, 0, size_t(Size - old));
    *reinterpret_cast<Int64*>(raw) = Size;
    return raw + Header;
}

// Takes the pointer by reference and sets it to null, so a second call with the same variable does
// nothing. Other copies of the pointer are not reset.
void FreeMemo(void*& fpBlock) {
    if (!fpBlock) return;
    std::free(static_cast<Byte*>(fpBlock) - Header);
    fpBlock = nullptr;
}

// Gives the size that was asked for, without the header; null counts as 0.
Int64 GetMemoSize(void* fpBlock) { return fpBlock ? SizeOf(fpBlock) : 0; }

bool CompareMem(const void* fpBlock1, const void* fpBlock2, Int64 Size) {
    // A size of 0 or less compares equal without touching either pointer.
    return Size <= 0 || std::memcmp(fpBlock1, fpBlock2, size_t(Size)) == 0;
}

void HugeInc(Byte*& HugePtr, Int64 Amount) { HugePtr += Amount; }
void HugeDec(Byte*& HugePtr, Int64 Amount) { HugePtr -= Amount; }
Byte* HugeOffset(Byte* HugePtr, Int64 Amount) { return HugePtr + Amount; }
void HMemCpy(void* DstPtr, const void* SrcPtr, Int64 Amount) {
    // memmove is used, so source and destination may overlap; an amount of 0 or less is ignored.
    if (Amount > 0) std::memmove(DstPtr, SrcPtr, size_t(Amount));
}
// The indexes and the count are in 32-bit elements, not bytes: a Count of 3 moves 12 bytes. The
// two ranges may overlap.
void HugeMove(std::int32_t* Base, Int64 DstIndex, Int64 SrcIndex, Int64 Count) {
    if (Count > 0) std::memmove(Base + DstIndex, Base + SrcIndex, size_t(Count) * sizeof(std::int32_t));
}

// ---- Strings ----------------------------------------------------------------------------------
AnsiString GetEnvVar(const AnsiString& VarName) {
    const char* v = std::getenv(VarName.c_str());
    // An unset variable comes back as an empty string, just like one that is set to nothing.
    return v ? AnsiString(v) : AnsiString();
}

namespace {

// The next command-line token from pos: control characters, spaces and pairs of quotes
// skipped; a quoted run takes spaces and ends at its closing quote or at the text's end.
AnsiString NextToken(const AnsiString& s, size_t& pos) {
    // Repeats because blanks and quote pairs can alternate. An empty quoted argument is therefore
    // dropped, and a pair directly before a word is skipped as well. A zero byte is not skipped,
    // and it gives an empty token.
    for (;;) {
        while (pos < s.size() && Byte(s[pos]) >= 1 && Byte(s[pos]) <= 32) ++pos;
        if (pos + 1 < s.size() && s[pos] == '"' && s[pos + 1] == '"') pos += 2;
        else break;
    }
    AnsiString token;
    // Quotes may open in the middle of a token and are not copied: a"b c"d becomes ab cd. The cast
    // to Byte keeps the bytes of double-byte characters above 32 where char is signed.
    while (pos < s.size() && Byte(s[pos]) > 32) {
        if (s[pos] == '"') {
            ++pos;
            while (pos < s.size() && s[pos] != '"') token += s[pos++];
            if (pos < s.size()) ++pos;
        } else {
            token += s[pos++];
        }
    }
    return token;
}

}  // namespace

// The first token becomes ExeName without its quotes, and the rest is joined again with single
// spaces. CmdLine must not be the same string as either output, since both are cleared before it
// is read.
void SplitCommandLine(const AnsiString& CmdLine, AnsiString& ExeName, AnsiString& Params) {
    ExeName.clear();
    Params.clear();
    size_t pos = 0;
    ExeName = NextToken(CmdLine, pos);
    // An empty token can serve as the end mark, because NextToken gives one only at the end of the
    // text or at a zero byte.
    for (AnsiString t = NextToken(CmdLine, pos); !t.empty(); t = NextToken(CmdLine, pos)) {
        if (!Params.empty()) Params += ' ';
        // NextToken took the quotes away, so a token with a space gets them back; otherwise b c
        // would later read as two parameters.
        Params += t.find(' ') != AnsiString::npos ? "\"" + t + "\"" : t;
    }
}

AnsiString AnsiUpperFirstChar(const AnsiString& S) {
    if (S.empty()) return S;
    AnsiString lower = AnsiLowerCase(S);
    // The length comes from the code page, so a leading double-byte character is not cut in half.
    // HELLO wORLD becomes Hello world.
    size_t first = cp949::CharLength(lower, 0);
    return AnsiUpperCase(lower.substr(0, first)) + lower.substr(first);
}

// Only the first letter is tested, so TButton gives Button and Tab gives ab; a lone T is kept.
AnsiString DropT(const AnsiString& S) {
    return S.size() > 1 && (S[0] == 'T' || S[0] == 't') ? S.substr(1) : S;
}

Variant MakeVariant(const std::vector<Variant>& Values) {
    if (Values.empty()) return Variant::Null();
    // A single value is returned as itself and not as an array of one, so callers must expect
    // three shapes: null, plain value and array.
    if (Values.size() == 1) return Values.front();
    return Variant::Array(Values);
}

// ---- Wait cursor and version ------------------------------------------------------------------
namespace {
// Counts the StartWait calls still open. It is not guarded by a lock, so both functions belong on
// one thread.
int waitCount = 0;
// Meaningful only while waitCount is above 0.
TCursor savedCursor = crDefault;
}  // namespace

void StartWait() {
    // Only the outermost call saves the cursor. A nested one would save the wait cursor itself,
    // and StopWait would then restore that.
    if (waitCount == 0 && Screen) {
        savedCursor = Screen->Cursor();
        Screen->SetCursor(WaitCursor);
    }
    // Counted even without a Screen, so that the calls stay paired.
    ++waitCount;
}

void StopWait() {
    // A surplus call is ignored; a negative count would make the next StartWait skip its save.
    if (waitCount <= 0) return;
    // After two StartWait calls, the first StopWait lowers the count to 1 and leaves the wait
    // cursor; the second restores the saved one.
    if (--waitCount == 0 && Screen) Screen->SetCursor(savedCursor);
}

AnsiString GetWindowsVersion() {
    utsname u{};
    if (uname(&u) != 0) return "Windows";
    int major = 0, minor = 0, build = 0;
    // Parts that cannot be read stay 0. A release of 6.5.0-14 yields 6, 5 and 0, which the format
    // below pads to 6.05.000.
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
    // The last argument is empty, and Trim removes the space that it leaves at the end.
    return Trim(Format("Windows %s %d.%.2d.%.3d %s", AnsiString(u.sysname), major, minor, build, AnsiString()));
}

namespace {
// The value has no calendar meaning; only the difference between two readings is of use.
Int64 MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Int64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

void Delay(int MSecs) {
    // A monotonic clock: the design's 32-bit tick count could wrap during the wait.
    const Int64 start = MonotonicMs();
    do {
        // Message handlers run inside the wait, so the caller's state can change before Delay
        // returns. The messages are processed once even when MSecs is 0 or negative.
        if (Application) Application->ProcessMessages();
    } while (MonotonicMs() - start < MSecs);
}

// ---- Drawing ------------------------------------------------------------------------------------
void GradientFillRect(TCanvas* Canvas, const TRect& ARect, TColor StartColor, TColor EndColor,
                      TFillDirection Direction, Byte Colors) {
    if (ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top) return;
    // Fewer than two colours make no gradient, so the area is filled with StartColor alone.
    if (Colors < 2) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(StartColor);
        Canvas->FillRect(ARect);
        return;
    }
    const COLORREF s = ColorToRGB(StartColor), e = ColorToRGB(EndColor);
    const bool forward = Direction == fdTopToBottom || Direction == fdLeftToRight;
    const bool vertical = Direction == fdTopToBottom || Direction == fdBottomToTop;
    // The bands are painted from the top or left edge whatever the direction; for the two backward
    // directions the end colours change places instead.
    const COLORREF base = forward ? s : e, other = forward ? e : s;
    const int delta[3] = {GetRValue(other) - GetRValue(base), GetGValue(other) - GetGValue(base),
                          GetBValue(other) - GetBValue(base)};
    const int extent = vertical ? ARect.Height() : ARect.Width();
    // No more bands than pixels, and at least 2 so that the divisor n - 1 below is not 0. An
    // extent of 1 gives n = 2 and band = 0, and the remainder step paints the single pixel.
    const int n = std::max(2, std::min(int(Colors), extent));
    const int band = extent / n;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetMode(pmCopy);
    Canvas->Brush()->SetStyle(bsSolid);
    // Offsets run along the gradient's axis, while the other axis spans the whole rectangle.
    auto bandRect = [&](int from, int thickness) {
        return vertical ? Rect(ARect.Left, ARect.Top + from, ARect.Right, ARect.Top + from + thickness)
                        : Rect(ARect.Left + from, ARect.Top, ARect.Left + from + thickness, ARect.Bottom);
    };
    if (band > 0) {
        for (int k = 0; k < n; ++k) {
            // Band 0 gets exactly the base colour and band n - 1 exactly the other one. With a
            // difference of -100 and n = 5 the steps are 0, -25, -50, -75 and -100.
            Canvas->Brush()->SetColor(TColor(RGB(Byte(GetRValue(base) + MulDiv(k, delta[0], n - 1)),
                                                 Byte(GetGValue(base) + MulDiv(k, delta[1], n - 1)),
                                                 Byte(GetBValue(base) + MulDiv(k, delta[2], n - 1)))));
            Canvas->FillRect(bandRect(k * band, band));
        }
    }
    // Whole bands rarely fill the extent: with 103 pixels and n = 10 they cover 0 to 99, and
    // pixels 100 to 102 are filled here in the colour of the last band.
    if (int rest = extent % n; rest > 0) {
        Canvas->Brush()->SetColor(forward ? EndColor : StartColor);
        Canvas->FillRect(bandRect(extent - rest, rest));
    }
}

// Gives a checkerboard in which Color2 takes the pixels whose x and y are both even or both odd,
// (0, 0) among them. The caller owns the bitmap.
TBitmap* CreateTwoColorsBrushPattern(TColor Color1, TColor Color2) {
    auto* b = new TBitmap(8, 8, pf24bit);
    b->Canvas()->Brush()->SetColor(Color1);
    b->Canvas()->FillRect(Rect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x % 2) == (y % 2)) b->Canvas()->SetPixels(x, y, Color2);
    return b;
}

void AssignBitmapCell(TGraphic* Source, TBitmap* Dest, int Cols, int Rows, int Index) {
    if (!Source || !Dest) return;
    Cols = std::max(Cols, 1);
    Rows = std::max(Rows, 1);
    // Only the lower end is limited; the caller must keep Index below Cols * Rows to stay inside
    // the picture.
    Index = std::max(Index, 0);
    // The division truncates, so leftover pixels at the right and bottom belong to no cell.
    const int w = Source->Width() / Cols, h = Source->Height() / Rows;
    // Dest is resized before Source is read, so the two must be different objects.
    Dest->SetSize(w, h);
    if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
        // Cells are numbered row by row: with 4 columns and cells 16 wide, index 6 is column 2 of
        // row 1, so cx is 32 and cy is h.
        const int cx = (Index % Cols) * w, cy = (Index / Cols) * h;
        Dest->Canvas()->CopyRect(Rect(0, 0, w, h), bmp->Canvas(), Rect(cx, cy, cx + w, cy + h));
        Dest->SetTransparentColor(bmp->TransparentColor());
    } else {
        Dest->Canvas()->Brush()->SetColor(clSilver);
        Dest->Canvas()->FillRect(Rect(0, 0, w, h));
        // Other graphics are drawn whole, shifted left and up so that the wanted cell lands on
        // Dest, whose edges cut off the rest.
        Dest->Canvas()->Draw(-(Index % Cols) * w, -(Index / Cols) * h, Source);
    }
    Dest->SetTransparent(Source->Transparent());
}

void DrawCellBitmap(TCustomControl* Control, int, int, TGraphic* Graphic, const TRect& Rect) {
    // Centres the graphic: in a cell from 10 to 50 a width of 16 starts at (60 - 16) / 2 = 22. No
    // clipping is set here, so a graphic larger than the cell extends past it on both sides.
    Control->Canvas()->Draw((Rect.Left + Rect.Right - Graphic->Width()) / 2,
                            (Rect.Top + Rect.Bottom - Graphic->Height()) / 2, Graphic);
}

AnsiString MinimizeText(const AnsiString& Text, TCanvas* Canvas, int MaxWidth) {
    std::vector<size_t> ends;  // byte offset after each character
    for (size_t i = 0; i < Text.size();) {
        i += std::max<size_t>(1, cp949::CharLength(Text, i));
        // The limit matters when the text ends in the first half of a double-byte character, whose
        // reported length could point past the end.
        ends.push_back(std::min(i, Text.size()));
    }
    const int length = int(ends.size());
    AnsiString result = Text;
    for (int i = 1; i <= length && Canvas->TextWidth(result) > MaxWidth; ++i) {
        // The first cut drops two characters and later ones drop one more each: ABCDEF becomes
        // ABCD..., then ABC... and so on. The shortest result is the three dots alone, which may
        // still be wider than MaxWidth.
        const int keep = std::max(0, length - i - 1);
        result = Text.substr(0, keep ? ends[size_t(keep - 1)] : 0) + "...";
    }
    return result;
}

TPoint GetAveCharSize(TCanvas* Canvas) {
    AnsiString letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    TSize s = Canvas->TextExtent(letters);
    // Divides the width of the 52 letters, measured in the canvas's current font; the fraction is
    // dropped.
    return {s.cx / 52, s.cy};
}

void StretchBltTransparent(TCanvas* DstDC, int DstX, int DstY, int DstW, int DstH, TCanvas* SrcDC, int SrcX,
                           int SrcY, int SrcW, int SrcH, TColor TransparentColor) {
    // The colour is resolved to plain RGB because the pixels are compared with it; a system colour
    // constant would match none of them.
    TransparentBlt(DstDC, DstX, DstY, DstW, DstH, SrcDC, SrcX, SrcY, SrcW, SrcH, ColorToRGB(TransparentColor));
}

void DrawTransparentBitmap(TCanvas* DC, TBitmap* Bitmap, int DstX, int DstY, TColor TransparentColor) {
    StretchBltTransparent(DC, DstX, DstY, Bitmap->Width(), Bitmap->Height(), Bitmap->Canvas(), 0, 0,
                          Bitmap->Width(), Bitmap->Height(), TransparentColor);
}

void StretchBitmapRectTransparent(TCanvas* Dest, int DstX, int DstY, int DstW, int DstH, const TRect& SrcRect,
                                  TBitmap* Bitmap, TColor TransparentColor) {
    if (!Dest || !Bitmap || Bitmap->Empty()) return;
    // A missing destination size is taken from the whole bitmap, even if SrcRect names a smaller
    // part of it.
    if (DstW < 1) DstW = Bitmap->Width();
    if (DstH < 1) DstH = Bitmap->Height();
    TRect src = SrcRect;
    if (src.Width() < 1 || src.Height() < 1) src = Rect(0, 0, Bitmap->Width(), Bitmap->Height());
    TCanvas* from = Bitmap->Canvas();
    from->Lock();
    // The guard releases the canvas on the early return and on an exception as well.
    auto unlock = ScopeExit([&] { from->Unlock(); });
    // clNone asks for an opaque copy, and only this path follows the destination's CopyMode.
    if (TransparentColor == clNone) {
        StretchBlt(Dest, DstX, DstY, DstW, DstH, from, src.Left, src.Top, src.Width(), src.Height(), Dest->CopyMode());
        return;
    }
    // clDefault stands for the colour of the bottom left pixel.
    if (TransparentColor == clDefault)
        TransparentColor = from->Pixels(0, Bitmap->Height() - 1);
    // A monochrome bitmap's mask colour is white whatever was asked.
    if (Bitmap->Monochrome()) TransparentColor = clWhite;
    StretchBltTransparent(Dest, DstX, DstY, DstW, DstH, from, src.Left, src.Top, src.Width(), src.Height(),
                          TransparentColor);
}

void DrawBitmapRectTransparent(TCanvas* Dest, int DstX, int DstY, const TRect& SrcRect, TBitmap* Bitmap,
                               TColor TransparentColor) {
    // The destination takes the size of SrcRect, so nothing is scaled. An empty SrcRect triggers
    // the fallbacks in the called function and draws the whole bitmap.
    StretchBitmapRectTransparent(Dest, DstX, DstY, SrcRect.Width(), SrcRect.Height(), SrcRect, Bitmap,
                                 TransparentColor);
}

void DrawBitmapTransparent(TCanvas* Dest, int DstX, int DstY, TBitmap* Bitmap, TColor TransparentColor) {
    // The zero sizes and the empty rectangle select those same fallbacks: the whole bitmap at its
    // own size.
    StretchBitmapRectTransparent(Dest, DstX, DstY, 0, 0, Rect(0, 0, 0, 0), Bitmap, TransparentColor);
}

TBitmap* CreateDisabledBitmapEx(TBitmap* FOriginal, TColor OutlineColor, TColor BackColor, TColor HighlightColor,
                                TColor ShadowColor, bool DrawHighlight) {
    const int w = FOriginal->Width(), h = FOriginal->Height();
    // Held by a smart pointer until the end, so that an exception while painting does not leak the
    // bitmap.
    auto result = std::make_unique<TBitmap>(w, h, pf24bit);
    TCanvas* src = FOriginal->Canvas();
    const COLORREF outline = ColorToRGB(OutlineColor);
    // The mask: true where the picture is drawn (any colour but the outline colour).
    std::vector<bool> drawn(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) drawn[size_t(y) * w + x] = ColorToRGB(src->Pixels(x, y)) != outline;
    TCanvas* c = result->Canvas();
    c->Brush()->SetColor(BackColor);
    c->FillRect(Rect(0, 0, w, h));
    // Paints the mask in one colour, shifted by dx and dy. Only the right and bottom limits are
    // checked, which suffices for the offsets 0 and 1 used below.
    auto paint = [&](TColor colour, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (drawn[size_t(y) * w + x] && x + dx < w && y + dy < h) c->SetPixels(x + dx, y + dy, colour);
    };
    // The highlight must come first: the unshifted shadow then covers it where they overlap,
    // leaving a light rim at the lower right.
    if (DrawHighlight) paint(HighlightColor, 1, 1);
    paint(ShadowColor, 0, 0);
    return result.release();
}

TBitmap* CreateDisabledBitmap(TBitmap* FOriginal, TColor OutlineColor) {
    return CreateDisabledBitmapEx(FOriginal, OutlineColor, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void ShadeRect(TCanvas* DC, const TRect& Rect) {
    static constexpr Byte rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
    // The pattern is tied to canvas coordinates and not to the corner of Rect, so neighbouring
    // areas join without a seam. Adding 8 before the second remainder keeps the index from 0 to 7
    // for negative coordinates: -3 gives 5.
    for (int y = Rect.Top; y < Rect.Bottom; ++y)
        for (int x = Rect.Left; x < Rect.Right; ++x)
            if (rows[((y % 8) + 8) % 8] & (0x80 >> (((x % 8) + 8) % 8))) SetPixel(DC, x, y, 0);
}

void WriteText(TCanvas* ACanvas, const TRect& ARect, int DX, int DY, const AnsiString& Text, TAlignment Alignment,
               bool WordWrap, bool ARightToLeft) {
    const COLORREF brush = ColorToRGB(ACanvas->Brush()->Color());
    // Plain TextRect output is kept for a single unwrapped line on a brush colour the canvas can
    // show exactly; any other case goes through the bitmap.
    const bool formatted = WordWrap || Text.find('\r') != AnsiString::npos ||
                           GetNearestColor(ACanvas, brush) != brush;
    if (formatted) {
        // Through a bitmap of the rectangle's size, so that wrapped lines stay inside it.
        TBitmap area(ARect.Width(), ARect.Height(), pf24bit);
        TCanvas* c = area.Canvas();
        c->Font()->Assign(ACanvas->Font());
        c->Brush()->Assign(ACanvas->Brush());
        // Set after Assign, which may bring a pattern style along; the text needs a fully filled
        // ground because the whole bitmap is copied back.
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(Rect(0, 0, ARect.Width(), ARect.Height()));
        SetBkMode(c, TRANSPARENT);
        // Indexed by Alignment, so the order must match TAlignment: left, right, centre.
        static constexpr unsigned align[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
        unsigned flags = align[Alignment] | DT_EXPANDTABS | DT_NOPREFIX;
        if (WordWrap) flags |= DT_WORDBREAK;
        if (ARightToLeft) flags |= DT_RTLREADING;
        // These are coordinates of the bitmap and not of ACanvas, so ARect's own position is left
        // out.
        TRect r = Rect(DX, DY, ARect.Width() - 1, ARect.Height() - 1);
        DrawText(c, Text, -1, &r, flags);
        ACanvas->CopyRect(ARect, c, Rect(0, 0, ARect.Width(), ARect.Height()));
        return;
    }
    int x = ARect.Left + DX;
    // DX applies only to left-aligned text. In a cell from 10 to 110, a text 40 wide starts at 67
    // when right-aligned, with a gap of 3, and at 40 when centred.
    if (Alignment == taRightJustify) x = ARect.Right - ACanvas->TextWidth(Text) - 3;
    else if (Alignment == taCenter) x = ARect.Left + (ARect.Right - ARect.Left) / 2 - ACanvas->TextWidth(Text) / 2;
    ACanvas->TextRect(ARect, x, ARect.Top + DY, Text);
}

void DrawCellTextEx(TCustomControl* Control, int, int, const AnsiString& S, const TRect& ARect, TAlignment Align,
                    TVertAlignment VertAlign, bool WordWrap, bool ARightToLeft) {
    TCanvas* c = Control->Canvas();
    int dy = 2;
    // The height of one line is used even for wrapped text. In a cell 20 high with a text height
    // of 13, dy is 3 for centred and 7 for bottom.
    if (VertAlign == vaCenter) dy = std::max(1, (ARect.Height() - c->TextHeight("W")) / 2);
    else if (VertAlign == vaBottomJustify) dy = std::max(2, ARect.Height() - c->TextHeight("W"));
    WriteText(c, ARect, 2, dy, S, Align, WordWrap, ARightToLeft);
}

void DrawCellText(TCustomControl* Control, int ACol, int ARow, const AnsiString& S, const TRect& ARect,
                  TAlignment Align, TVertAlignment VertAlign, bool ARightToLeft) {
    // Centred cells are the ones that wrap; left and right alignment stay on one line.
    DrawCellTextEx(Control, ACol, ARow, S, ARect, Align, VertAlign, Align == taCenter, ARightToLeft);
}

void PaintInverseRect(const TPoint& RectOrg, const TPoint& RectEnd) {
    TScreenCanvas screen;
    // The two points may be any opposite corners; sorting them gives a proper rectangle. Inverting
    // the same area a second time restores the screen.
    TRect r = Rect(std::min(RectOrg.X, RectEnd.X), std::min(RectOrg.Y, RectEnd.Y), std::max(RectOrg.X, RectEnd.X),
                   std::max(RectOrg.Y, RectEnd.Y));
    InvertRect(&screen, &r);
}

void DrawInvertFrame(const TRect& ScreenRect, int Width) {
    TScreenCanvas screen;
    TRect r = ScreenRect;
    for (int i = 0; i < Width; ++i) {
        // Focus rectangles are drawn by XOR, so repeating the call with the same arguments erases
        // the frame. Each pass moves one pixel inwards.
        DrawFocusRect(&screen, &r);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

// ---- Resources ------------------------------------------------------------------------------
void ResourceNotFound(const AnsiString& ResID) {
    throw EResNotFound(Format("Resource %s not found", ResID));
}

// Builds a still cursor from the first frame of an animated one. A missing resource, unreadable
// data or an empty animation gives null, and otherwise the caller must destroy the handle.
HCURSOR LoadAniCursor(HINSTANCE Instance, const AnsiString& ResID) {
    if (!FindResource(ResID, RT_ANICURSOR)) return nullptr;
    try {
        TResourceStream res(ResID, RT_ANICURSOR);
        TAnimatedCursorImage ani;
        ani.LoadFromStream(&res);
        if (ani.GetIconCount() == 0) return nullptr;
        const TIconFrame* first = ani.GetFrame(0);
        TBitmap mask, colours;
        if (!GetIconInfo(first->Icon()->Handle(), &mask, &colours)) return nullptr;
        // False marks a cursor, for which the hot spot counts. Negative coordinates are raised to
        // 0 first, since the unsigned type would turn them into huge values.
        const ICONINFO info{false, DWORD(std::max(0, first->HotSpot.X)), DWORD(std::max(0, first->HotSpot.Y)),
                            &mask, &colours};
        return CreateIconIndirect(&info);
    } catch (const Exception&) {
        return nullptr;
    }
}

TCursor DefineCursor(HINSTANCE Instance, const AnsiString& ResID) {
    // The handle keeps the cursor's mask and hot spot; the screen takes a copy.
    HCURSOR cursor = nullptr;
    // A plain cursor resource takes precedence; the animated kind is tried only when there is none
    // of that name.
    if (FindResource(ResID, RT_CURSOR)) {
        cursor = LoadCursor(Instance, ResID);
        if (!cursor) throw EInvalidGraphic("Icon image is not valid");
    } else {
        cursor = LoadAniCursor(Instance, ResID);
        if (!cursor) ResourceNotFound(ResID);
    }
    // The first free number from 100 up is used: if 100 and 101 are taken, the result is 102. The
    // caller passes that number on as a TCursor.
    for (int slot = 100; slot <= 32767; ++slot) {
        if (Screen->HasCursor(slot)) continue;
        Screen->SetCursors(slot, cursor);
        DestroyIcon(cursor);
        return slot;
    }
    // With every slot taken, the handle has no owner left and must be destroyed before the throw.
    DestroyIcon(cursor);
    throw EOutOfResources("Out of system resources");
}

TBitmap* MakeModuleBitmap(HINSTANCE Module, const AnsiString& ResID) {
    auto b = std::make_unique<TBitmap>();
    try {
        b->LoadFromResourceName(Module, ResID);
    } catch (const Exception&) {
        // A failed load is reported as null, so callers must test the result; on success they own
        // the bitmap.
        return nullptr;
    }
    return b.release();
}

TBitmap* MakeBitmap(const AnsiString& ResID) { return MakeModuleBitmap(HInstance, ResID); }
// A number sign before the digits is the usual way to name a numbered resource: 101 becomes #101.
TBitmap* MakeBitmapID(Word ResID) { return MakeModuleBitmap(HInstance, "#" + IntToStr(ResID)); }

TBitmap* CreateBitmapFromIcon(TIcon* Icon, TColor BackColor) {
    auto b = std::make_unique<TBitmap>(Icon->Width(), Icon->Height(), pf24bit);
    b->Canvas()->Brush()->SetColor(BackColor);
    b->Canvas()->FillRect(Rect(0, 0, b->Width(), b->Height()));
    b->Canvas()->Draw(0, 0, Icon);
    // BackColor doubles as the transparent colour, so icon pixels of exactly that colour vanish as
    // well; choose one that the icon does not use.
    b->SetTransparentColor(BackColor);
    b->SetTransparent(true);
    return b.release();
}

void ImageListDrawDisabled(TCustomImageList* Images, TCanvas* Canvas, int X, int Y, int Index, TColor HighlightColor,
                           TColor GrayColor, bool DrawHighlight) {
    if (!Images || Index < 0 || Index >= Images->Count()) return;
    const int w = Images->Width(), h = Images->Height();
    // The mask: pixels the image covers come out alike on white and on black.
    TBitmap onWhite(w, h, pf24bit), onBlack(w, h, pf24bit);
    onWhite.Canvas()->Brush()->SetColor(clWhite);
    onWhite.Canvas()->FillRect(Rect(0, 0, w, h));
    onBlack.Canvas()->Brush()->SetColor(clBlack);
    onBlack.Canvas()->FillRect(Rect(0, 0, w, h));
    Images->Draw(onWhite.Canvas(), 0, 0, Index);
    Images->Draw(onBlack.Canvas(), 0, 0, Index);
    const TColor brush = Canvas->Brush()->Color();
    // Half-transparent pixels differ between the two grounds and so are left out. The offset is
    // not limited to w and h, so the highlight pass can touch one column and one row beyond the
    // image.
    auto paint = [&](TColor colour, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (onWhite.Canvas()->Pixels(x, y) == onBlack.Canvas()->Pixels(x, y))
                    SetPixel(Canvas, X + x + dx, Y + y + dy, ColorToRGB(colour));
    };
    if (DrawHighlight) paint(HighlightColor, 1, 1);
    paint(GrayColor, 0, 0);
    Canvas->Brush()->SetColor(brush);
}

// ---- Windows -----------------------------------------------------------------------------------
namespace {
// Gives null for a null handle and for a window that is not a form, so callers need a single test.
TCustomForm* FormOf(HWND Wnd) { return Wnd ? dynamic_cast<TCustomForm*>(FindControl(Wnd)) : nullptr; }
}  // namespace

void CenterWindow(HWND Wnd) {
    TWinControl* c = Wnd ? FindControl(Wnd) : nullptr;
    // A handle for which no control is found is left alone.
    if (!c) return;
    const int sw = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
    const int sh = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
    c->SetBounds(std::max(0, (sw - c->Width()) / 2), std::max(0, (sh - c->Height()) / 2), c->Width(), c->Height());
}

void ShowMDIClientEdge(HWND ClientHandle, bool ShowEdge) {
    if (!ClientHandle) return;
    const LPARAM style = GetWindowLong(ClientHandle, GWL_EXSTYLE);
    // Nothing is done if the edge is already as wanted, which spares a redraw of the frame.
    if (((style & WS_EX_CLIENTEDGE) != 0) == ShowEdge) return;
    SetWindowLong(ClientHandle, GWL_EXSTYLE, ShowEdge ? style | WS_EX_CLIENTEDGE : style & ~LPARAM(WS_EX_CLIENTEDGE));
    // A changed style does not show until the frame is recalculated, which SWP_FRAMECHANGED asks
    // for; the other flags keep position, size, order and activation.
    SetWindowPos(ClientHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

AnsiString WindowClassName(HWND Wnd) {
    TWinControl* c = Wnd ? FindControl(Wnd) : nullptr;
    return c ? c->ClassName().substr(0, 255) : AnsiString();
}

bool ShowWinNoAnimate(HWND Handle, int CmdShow) {
    TWinControl* c = Handle ? FindControl(Handle) : nullptr;
    if (!c) return false;
    // The result is the visibility before the call and not a sign of success; an unknown handle
    // also gives false.
    const bool was = c->Visible();
    TCustomForm* f = dynamic_cast<TCustomForm*>(c);
    if (CmdShow == SW_HIDE) {
        f ? f->Hide() : c->Hide();
    } else {
        if (f && CmdShow == SW_SHOWMAXIMIZED) f->SetWindowState(wsMaximized);
        // Only a minimized form is set back to normal; a maximized one keeps its state under
        // SW_SHOWNORMAL.
        if (f && CmdShow == SW_SHOWNORMAL && f->WindowState() == wsMinimized) f->SetWindowState(wsNormal);
        f ? f->Show() : c->Show();
    }
    return was;
}

void SwitchToWindow(HWND Wnd, bool Restore) {
    TCustomForm* f = FormOf(Wnd);
    // A disabled form is skipped, such as one that waits behind a modal dialog.
    if (!f || !f->Enabled()) return;
    // A maximized form stays so, and a hidden one keeps its state.
    if (Restore && f->Visible() && f->WindowState() != wsMaximized) f->SetWindowState(wsNormal);
    f->BringToFront();
    if (Restore && f->Visible()) f->SetFocus();
}

void ActivateWindow(HWND Wnd) {
    if (!Wnd) return;
    // SW_SHOW matches neither state branch in ShowWinNoAnimate, so no window state is set by this
    // call.
    ShowWinNoAnimate(Wnd, SW_SHOW);
    if (TCustomForm* f = FormOf(Wnd)) f->BringToFront();
}

HWND FindPrevInstance(const AnsiString& MainFormClass, const AnsiString& ATitle) {
    // An empty argument matches any form, so with both empty the first form would be found by
    // accident; null is returned instead.
    if ((MainFormClass.empty() && ATitle.empty()) || !Screen) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if ((MainFormClass.empty() || f->ClassName() == MainFormClass) && (ATitle.empty() || f->Caption() == ATitle))
            return f->Handle();
    }
    return nullptr;
}

bool ActivatePrevInstance(const AnsiString& MainFormClass, const AnsiString& ATitle) {
    HWND w = FindPrevInstance(MainFormClass, ATitle);
    if (!w) return false;
    ActivateWindow(w);
    return true;
}

void KillMessage(HWND Wnd, UINT Msg) {
    TMsg m;
    // At most one message is removed. WM_QUIT comes through whatever the filter, so it is posted
    // again; otherwise the program would miss its request to end.
    if (PeekMessage(m, Wnd, Msg, Msg, PM_REMOVE) && m.message == WM_QUIT)
        PostMessage(m.hwnd, WM_QUIT, m.wParam, m.lParam);
}

bool IsForegroundTask() { return Screen && Screen->ActiveForm() && Screen->ActiveForm()->Active(); }

void MergeForm(TWinControl* AControl, TCustomForm* AForm, TAlign Align, bool Show) {
    if (!AControl || !AForm) return;
    AForm->Hide();
    // The old top-level window is given up before the border and parent change, so that the form
    // can get a new one as a child.
    AForm->DestroyHandle();
    AForm->SetBorderStyle(bsNone);
    AForm->SetBorderIcons({});
    AForm->SetParent(AControl);
    AControl->DisableAlign();
    // Alignment is held back until the form has its place and visibility, and is switched on again
    // even if a step throws.
    auto enable = ScopeExit([&] { AControl->EnableAlign(); });
    if (Align != alNone) {
        AForm->SetAlign(Align);
    } else {
        const TRect client = AControl->ClientRect();
        // Left and Top now count from the client area: a form at 10 with a client area starting at
        // 4 goes to 14.
        AForm->SetBounds(AForm->Left() + client.Left, AForm->Top() + client.Top, AForm->Width(), AForm->Height());
    }
    AForm->SetVisible(Show);
}

char* StrPAlloc(const AnsiString& S) {
    // One extra byte holds the closing zero, which the copy takes from c_str. The caller releases
    // the result with StrDispose.
    char* p = new char[S.size() + 1];
    std::memcpy(p, S.c_str(), S.size() + 1);
    return p;
}

// Matches the new[] in StrPAlloc, so blocks from AllocMemo or malloc must not come here; null is
// allowed.
void StrDispose(char* S) { delete[] S; }

// The pointer leads into S itself and is valid only until S changes or ends. It must not be passed
// to StrDispose.
char* StringToPChar(AnsiString& S) { return S.data(); }

void FreeUnusedOle() {}

TBitmap* ChangeBitmapColor(TBitmap* Bitmap, TColor Color, TColor NewColor) {
    auto b = std::make_unique<TBitmap>(Bitmap->Width(), Bitmap->Height(), pf24bit);
    // The new colour is laid down first, so that it shows through wherever the copy below leaves
    // out the old one; the source bitmap is not changed.
    b->Canvas()->Brush()->SetColor(NewColor);
    b->Canvas()->FillRect(Rect(0, 0, b->Width(), b->Height()));
    // A brush copy leaves out the colour asked for at any depth: the white mask of a
    // monochrome bitmap belongs to the transparent drawing routines, not to this one.
    StretchBltTransparent(b->Canvas(), 0, 0, b->Width(), b->Height(), Bitmap->Canvas(), 0, 0, Bitmap->Width(),
                          Bitmap->Height(), Color);
    return b.release();
}

TFont* CreateRotatedFont(TFont* Font, int Angle) {
    auto f = std::make_unique<TFont>();
    const AnsiString face = f->Name();  // the default font's
    // A font named Default takes the actual face name of a fresh font, which is why that name is
    // read before it is replaced.
    f->SetName(SameText(Font->Name(), "Default") ? face : Font->Name());
    f->SetHeight(Font->Height());
    f->SetStyle(Font->Style());
    f->SetCharset(Font->Charset());
    f->SetPitch(Font->Pitch());
    f->SetColor(Font->Color());
    // Angle is in degrees and the orientation in tenths of a degree, so 90 becomes 900.
    f->SetOrientation(Angle * 10);
    return f.release();
}

void CopyParentImage(TControl* Control, TCanvas* Canvas) {
    if (!Control || !Canvas) return;
    TWinControl* parent = Control->Parent();
    if (!parent) return;
    const TRect bounds = Control->BoundsRect();
    // The parent is marked as painting a copy for as long as the block runs; the guard clears the
    // mark even if the painting throws.
    parent->SetControlState(parent->ControlState() << csPaintCopy);
    {
        auto unmark = ScopeExit([&] { parent->SetControlState(parent->ControlState() >> csPaintCopy); });
        const int saved = SaveDC(Canvas);
        auto restore = ScopeExit([&] { RestoreDC(Canvas, saved); });
        // Moves the origin so that the parent's drawing lands under the control: for a control at
        // (30, 20) the parent's pixel (35, 22) falls on (5, 2) of Canvas.
        SetWindowOrgEx(Canvas, bounds.Left, bounds.Top, nullptr);
        const TRect client = parent->ClientRect();
        // Must follow the origin change, because the client rectangle is given in the parent's
        // coordinates.
        IntersectClipRect(Canvas, client.Left, client.Top, client.Right, client.Bottom);
        parent->Perform(WM_ERASEBKGND, WPARAM(Canvas), 0);
        // The parent's own drawing over its background: a panel's bevel and caption, a
        // form's OnPaint.
        parent->PaintWindowTo(Canvas);
    }
    // The graphic controls painted before this one, where they overlap it.
    std::vector<TGraphicControl*> marked;
    // Declared after the list it reads, so it runs before that list is destroyed.
    auto unmark = ScopeExit([&] {
        for (TGraphicControl* g : marked) g->SetControlState(g->ControlState() >> csPaintCopy);
    });
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // Controls later in the list lie above this one and are no part of its background.
        if (c == Control) break;
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible()) continue;
        TRect overlap;
        if (!IntersectRect(overlap, bounds, g->BoundsRect())) continue;
        g->SetControlState(g->ControlState() << csPaintCopy);
        marked.push_back(g);
        // The canvas has its own origin back by now, so the position is given relative to this
        // control.
        g->PaintTo(Canvas, g->Left() - bounds.Left, g->Top() - bounds.Top);
    }
}

TIcon* CreateIconFromBitmap(TBitmap* Bitmap, TColor TransparentColor) {
    // An icon file of one 32-bit image whose left-out pixels are clear in colour and mask.
    if (TransparentColor == clDefault) TransparentColor = Bitmap->TransparentColor();
    const COLORREF key = ColorToRGB(TransparentColor);
    const int w = Bitmap->Width(), h = Bitmap->Height();
    // Mask rows hold one bit per pixel and are padded to 4 bytes: a width of 16 takes 4 bytes and
    // a width of 33 takes 8.
    const int maskStride = (w + 31) / 32 * 4;
    const std::uint32_t imageBytes = std::uint32_t(40 + w * h * 4 + maskStride * h);
    // A 6-byte header and a 16-byte entry come before the image. For 16 by 16 the image is 40 +
    // 1024 + 64 = 1128 bytes and the file 1150. The zero fill is what leaves skipped pixels clear.
    std::vector<Byte> f(6 + 16 + imageBytes, 0);
    le::Store16(&f[2], 1);
    le::Store16(&f[4], 1);
    // The entry has one byte for each side; 256 is stored as 0, which the format reads as 256.
    f[6] = Byte(w), f[7] = Byte(h);
    le::Store16(&f[10], 1);
    le::Store16(&f[12], 32);
    le::Store32(&f[14], imageBytes);
    // The image starts right after the header and the entry, at 6 + 16 = 22.
    le::Store32(&f[18], 22);
    Byte* dib = &f[22];
    le::Store32(dib, 40);
    le::Store32(dib + 4, std::uint32_t(w));
    // The icon format counts the colour rows and the mask rows together, hence twice the height.
    le::Store32(dib + 8, std::uint32_t(2 * h));
    le::Store16(dib + 12, 1);
    le::Store16(dib + 14, 32);
    Byte* px = dib + 40;
    Byte* mask = px + w * h * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = ColorToRGB(Bitmap->Canvas()->Pixels(x, y));
            // Rows are stored from the bottom up, so with a height of 16 the top row goes to row
            // 15.
            Byte* p = px + ((h - 1 - y) * w + x) * 4;
            if (c == key) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
                mask[(h - 1 - y) * maskStride + x / 8] |= Byte(0x80 >> (x % 8));
                continue;
            }
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
        }
    TMemoryStream s;
    s.WriteBuffer(f.data(), Int64(f.size()));
    // Writing leaves the position at the end, so it must go back to the start before the icon is
    // read.
    s.SetPosition(0);
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromStream(&s);
    return icon.release();
}

TIcon* MakeModuleIcon(HINSTANCE, const AnsiString& ResID) {
    // A missing resource and one that fails to load both give null; on success the caller owns the
    // icon.
    if (!FindResource(ResID, RT_ICON)) return nullptr;
    try {
        TResourceStream bytes(ResID, RT_ICON);
        auto icon = std::make_unique<TIcon>();
        icon->LoadFromStream(&bytes);
        return icon.release();
    } catch (const Exception&) {
        return nullptr;
    }
}

TIcon* MakeIcon(const AnsiString& ResID) { return MakeModuleIcon(HInstance, ResID); }
TIcon* MakeIconID(Word ResID) { return MakeModuleIcon(HInstance, "#" + IntToStr(ResID)); }
