// The fuzz entries of the GIF image, the animated cursor, the icon list and the real-size
// icon. Errors the readers raise are expected; a broken round trip is a finding.
#include <stdexcept>

#include "fuzz/FuzzEntries.h"
#include "graphics/AniFile.h"
#include "graphics/Clipicon.h"
#include "graphics/IcoList.h"
#include "graphics/QaGIF.h"

namespace {
void Fill(TMemoryStream& s, const std::uint8_t* data, std::size_t size) {
    s.WriteBuffer(data, Int64(size));
    s.SetPosition(0);
}
}  // namespace

int ZvFuzzGifInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s;
    Fill(s, data, size);
    TGIFImage gif;
    try {
        gif.ReadStream(s.Size(), &s, false);
    } catch (const Exception&) {
    }
    TBitmap canvas(8, 8, pf24bit);
    for (int i = 0; i < gif.Count(); ++i) {
        try {
            gif.Frames(i)->Bitmap();
            gif.Frames(i)->Draw(canvas.Canvas(), Rect(0, 0, 8, 8), true);
        } catch (const Exception&) {
        }
    }
    if (gif.Count() == 0) return 0;
    TMemoryStream out;
    try {
        gif.SaveToStream(&out);
    } catch (const Exception&) {
        return 0;  // sizes the file cannot hold, frames that do not decode
    }
    out.SetPosition(0);
    TGIFImage back;
    back.ReadStream(out.Size(), &out, false);
    if (back.Count() != gif.Count()) throw std::logic_error("frames lost in the round trip");
    return 0;
}

int ZvFuzzAniInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s;
    Fill(s, data, size);
    TAnimatedCursorImage ani;
    try {
        ani.LoadFromStream(&s);
    } catch (const Exception&) {
        return 0;
    }
    // Only no bytes at all read as no cursor without an error.
    if (size > 0 && ani.GetIconCount() == 0) throw std::logic_error("a cursor without frames was read");
    // Thousands of steps are the reader's case; handing them on only repeats the same work.
    if (ani.GetIconCount() > 64) return 0;
    try {
        TBitmap strip;
        ani.AssignToBitmap(&strip, clWhite, true, false);
        TGIFImage gif;
        gif.Assign(&ani);
        TIconList list;
        list.Assign(&ani);
        if (list.Count() != ani.GetIconCount()) throw std::logic_error("icons lost in the list");
    } catch (const EOutOfResources&) {
    }
    return 0;
}

int ZvFuzzIconListInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s;
    Fill(s, data, size);
    TIconList list;
    try {
        list.LoadFromStream(&s);
    } catch (const Exception&) {
    }
    TMemoryStream out;
    list.SaveToStream(&out);
    out.SetPosition(0);
    TIconList back;
    back.LoadFromStream(&out);
    if (back.Count() != list.Count()) throw std::logic_error("entries lost in the round trip");
    return 0;
}

int ZvFuzzRealSizeIconInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s;
    Fill(s, data, size);
    TIcon icon;
    try {
        icon.LoadFromStream(&s);
    } catch (const Exception&) {
        return 0;
    }
    try {
        HICON h = CreateRealSizeIcon(&icon);
        TBitmap canvas(16, 16, pf24bit);
        int w = 0, hgt = 0;
        GetIconSize(h, w, hgt);
        DrawIconEx(canvas.Canvas(), 0, 0, h, 16, 16);
        DestroyIcon(h);
    } catch (const EReadError&) {
    } catch (const EOutOfResources&) {
    }
    return 0;
}
