/*
 * Picks the image of an icon that suits the screen's colours, draws it at its own size, and moves
 * icons to and from the clipboard. CreateRealSizeIcon does the choosing by saving the icon to
 * memory and reading its directory; drawing and copying both build on its handle and destroy it
 * after use. The clipboard carries an icon as its whole saved bytes, so every image in it travels,
 * beside a painted bitmap for readers that know no icons.
 */
#include "graphics/Clipicon.h"

#include <cstring>

#include "graphics/QaGraph.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Bytes.h"

// While this is 0, both clipboard readers below act as if no icon were there.
Word CF_ICON = 0;

namespace {
constexpr int StandardIconSize = 32;
[[noreturn]] void ReadError() { throw EReadError("Stream read error"); }

// The screen's colour count as icon directories give it: 0 for 24 bits, else 2^bits in a
// 16-bit value (2, 16, 256; 0 for 16 bits and 1 for 32).
int ScreenIconColors() {
    const int bits = GetDeviceCaps(nullptr, PLANES) * GetDeviceCaps(nullptr, BITSPIXEL);
    if (bits == 24) return 0;
    return Word(1u << (bits % 32));
}
}  // namespace

// Falls back to 32 by 32 if the size is unknown or not positive.
void GetIconSize(HICON Icon, int& Width, int& Height) {
    if (!GetIconHandleSize(Icon, Width, Height) || Width <= 0 || Height <= 0)
        Width = Height = StandardIconSize;
}

// The caller owns the returned handle and must destroy it.
HICON CreateRealSizeIcon(TIcon* Icon) {
    TMemoryStream m;
    Icon->SaveToStream(&m);
    const std::vector<Byte>& b = m.Bytes();
    const Int64 size = Int64(b.size());
    if (size < 6) ReadError();
    const Word type = le::Load16(&b[2]), count = le::Load16(&b[4]);
    if (type == 0) return LoadIcon(nullptr, IDI_APPLICATION);
    if (type != 1) return CopyIcon(Icon->Handle());
    if (count == 0 || 6 + 16 * Int64(count) > size) ReadError();
    // The first entry of the screen's colour count; else the richest one the screen shows.
    const int screen = ScreenIconColors();
    int chosen = -1, candidate = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        // On a 256-colour screen, entries of 2 and 16 colours leave the 16 as candidate. On a
        // 24-bit screen the wanted value is 0, and if no entry has it the first is taken.
        const int colors = le::Load16(&b[size_t(6 + 16 * i + 2)]);
        if (colors == screen) chosen = i;
        else if (colors <= screen && (candidate < 0 || colors > le::Load16(&b[size_t(6 + 16 * candidate + 2)])))
            candidate = i;
    }
    if (chosen < 0) chosen = candidate >= 0 ? candidate : 0;
    const Byte* e = &b[size_t(6 + 16 * chosen)];
    const Int64 bytes = le::Load32(e + 8), offset = le::Load32(e + 12);
    if (bytes <= 0 || offset < 6 || offset + bytes > size) ReadError();
    // The chosen image alone, as a one-entry icon file: a PNG entry stays a PNG.
    std::vector<Byte> one(size_t(22 + bytes));
    // The header is 6 + 16 = 22 bytes, so the copied entry's offset field, at 6 + 12 = 18, must
    // become 22.
    le::Store16(&one[2], 1);
    le::Store16(&one[4], 1);
    std::memcpy(&one[6], e, 16);
    le::Store32(&one[18], 22);
    std::memcpy(&one[22], &b[size_t(offset)], size_t(bytes));
    TMemoryStream single;
    single.WriteBuffer(one.data(), Int64(one.size()));
    single.SetPosition(0);
    TIcon picture;
    try {
        picture.LoadFromStream(&single);
    } catch (const EInvalidGraphic&) {
        throw EOutOfResources("Out of system resources");
    }
    // Taken out of the local icon, so the handle outlives it.
    HICON h = picture.ReleaseHandle();
    if (!h) throw EOutOfResources("Out of system resources");
    return h;
}

void DrawRealSizeIcon(TCanvas* Canvas, TIcon* Icon, int X, int Y) {
    HICON h = CreateRealSizeIcon(Icon);
    int w = 0, hgt = 0;
    GetIconSize(h, w, hgt);
    DrawIconEx(Canvas, X, Y, h, w, hgt);
    DestroyIcon(h);
}

void CopyIconToClipboard(TIcon* Icon, TColor BackColor) {
    HICON h = CreateRealSizeIcon(Icon);
    int w = 0, hgt = 0;
    GetIconSize(h, w, hgt);
    TBitmap picture(w, hgt, pf24bit);
    picture.Canvas()->Brush()->SetColor(BackColor);
    picture.Canvas()->FillRect(Rect(0, 0, w, hgt));
    DrawIconEx(picture.Canvas(), 0, 0, h, w, hgt);
    DestroyIcon(h);
    // Both forms are ready before the clipboard is opened, so a failed save leaves its contents
    // alone.
    TMemoryStream iconBytes, bitmapBytes;
    Icon->SaveToStream(&iconBytes);
    picture.SaveToStream(&bitmapBytes);
    TClipboard* clip = Clipboard();
    clip->Open();
    try {
        clip->Clear();
        clip->SetAsHandle(CF_BITMAP, bitmapBytes.Bytes());
        clip->SetAsHandle(CF_ICON, iconBytes.Bytes());
    } catch (...) {
        clip->Close();
        throw;
    }
    clip->Close();
}

void AssignClipboardIcon(TIcon* Icon) {
    if (CF_ICON == 0 || !Clipboard()->HasFormat(CF_ICON)) return;
    const std::vector<Byte> bytes = Clipboard()->GetAsHandle(CF_ICON);
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), Int64(bytes.size()));
    m.SetPosition(0);
    Icon->LoadFromStream(&m);
}

TIcon* CreateIconFromClipboard() {
    if (CF_ICON == 0 || !Clipboard()->HasFormat(CF_ICON)) return nullptr;
    // Freed if loading throws; otherwise the caller owns it.
    auto icon = std::make_unique<TIcon>();
    AssignClipboardIcon(icon.get());
    return icon.release();
}
