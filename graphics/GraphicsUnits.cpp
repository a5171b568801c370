/*
 * Runs the start-up and shut-down steps of a fixed table of units, which give the screen two
 * cursors and the picture class its icon and GIF formats. StartUpGraphicsUnits walks the table
 * forwards and ShutDownGraphicsUnits backwards; the Started flag of each entry is what links them
 * and keeps a repeated call from running a step twice. The cursors are drawn from text art into
 * cursor files, registered as resources and then loaded by name.
 */
#include "graphics/GraphicsUnits.h"

#include <cstring>
#include <iterator>

#include "graphics/Clipicon.h"
#include "graphics/QaGIF.h"
#include "graphics/Qaconst.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"

namespace {

// A 32 x 32 monochrome cursor file: 'B' black, 'W' white, anything else clear; the art's
// rows are placed from (Left, Top).
std::vector<Byte> CursorFile(const char* const* Art, int Rows, int Left, int Top, int HotX, int HotY) {
    // The callback answers 0 for clear, 1 for black and 2 for white. With Left 0 and Top 16, pixel
    // (5, 16) is row 0, column 5 of HandArt, a 'B', so 1.
    return MonochromeCursorFile(
        [&](int x, int y) {
            const int r = y - Top, c = x - Left;
            if (r < 0 || r >= Rows || c < 0 || c >= int(std::strlen(Art[r]))) return 0;
            return Art[r][c] == 'B' ? 1 : Art[r][c] == 'W' ? 2 : 0;
        },
        HotX, HotY);
}

const char* const HandArt[] = {
    ".....BB.........", "....BWWB........", "....BWWB........", "....BWWB........",
    "....BWWBBB......", "....BWWBWWBB....", "....BWWBWWBWBB..", ".BB.BWWBWWBWBWB.",
    "BWWBBWWWWWWWBWB.", "BWWWBWWWWWWWWWB.", ".BWWWWWWWWWWWWB.", "..BWWWWWWWWWWWB.",
    "..BWWWWWWWWWWB..", "...BWWWWWWWWWB..", "....BWWWWWWWB...", "....BBBBBBBBB...",
};
const char* const DragArt[] = {
    "....BB.BB.BB....", "...BWWBWWBWWBB..", "...BWWBWWBWWBWB.", ".BBBWWWWWWWWBWB.",
    "BWWBWWWWWWWWWWB.", "BWWWWWWWWWWWWWB.", ".BWWWWWWWWWWWWB.", "..BWWWWWWWWWWWB.",
    "..BWWWWWWWWWWB..", "...BWWWWWWWWWB..", "....BWWWWWWWB...", "....BBBBBBBBB...",
};

void SetScreenCursor(TCursor Index, const char* Name) {
    HCURSOR h = LoadCursor(HInstance, Name);
    Screen->SetCursors(Index, h);  // the screen keeps its own copy
    DestroyIcon(h);
}

void StartQaconst() {
    // A resource already under the name is kept, so starting again after a shut-down registers
    // nothing twice.
    if (!FindResource(QaHandCursorName, "CURSOR"))
        RegisterResource(QaHandCursorName, "CURSOR", CursorFile(HandArt, int(std::size(HandArt)), 0, 16, 6, 16));
    if (!FindResource(QaDragCursorName, "CURSOR"))
        RegisterResource(QaDragCursorName, "CURSOR", CursorFile(DragArt, int(std::size(DragArt)), 8, 11, 15, 16));
    SetScreenCursor(crQaHand, QaHandCursorName);
    SetScreenCursor(crQaDrag, QaDragCursorName);
}

void StartClipicon() {
    // Registered formats are numbered from 0xC000 to 0xFFFF, so the cast to Word loses nothing.
    // The number must be known before the next line hands it to the picture class.
    CF_ICON = Word(RegisterClipboardFormat(IconClipboardFormatName));
    TPicture::RegisterClipboardFormat(CF_ICON, [] { return static_cast<TGraphic*>(new TIcon); });
}

void StartQaGIF() {
    CF_GIF = Word(RegisterClipboardFormat("GIF Image"));
    RegisterClasses({{"TGIFFrame", [] { return static_cast<TPersistent*>(new TGIFFrame(nullptr)); }},
                     {"TGIFImage", [] { return static_cast<TPersistent*>(new TGIFImage); }}});
    TPicture::RegisterFileFormat("gif", "CompuServe GIF Image", [] { return static_cast<TGraphic*>(new TGIFImage); });
    TPicture::RegisterClipboardFormat(CF_GIF, [] { return static_cast<TGraphic*>(new TGIFImage); });
}

void StopQaGIF() { TPicture::UnregisterGraphicClass("TGIFImage"); }

// A null step means there is nothing to run; the entry is still marked, and its place in the table
// fixes the order.
struct TUnitStep {
    const char* Unit;
    void (*StartUp)();
    void (*ShutDown)();
    bool Started = false;
};

TUnitStep Steps[] = {
    {"Qacconst", nullptr, nullptr}, {"Qaconst", StartQaconst, nullptr}, {"MaxMin", nullptr, nullptr},
    {"qaVclutils", nullptr, nullptr}, {"Clipicon", StartClipicon, nullptr}, {"IcoList", nullptr, nullptr},
    {"QaGraph", nullptr, nullptr}, {"AniFile", nullptr, nullptr}, {"Qagconst", nullptr, nullptr},
    {"QaGIF", StartQaGIF, StopQaGIF},
};

}  // namespace

void StartUpGraphicsUnits() {
    // The cursors go into the screen's table: without the screen no unit starts, so that a
    // start-up once it is there runs every step.
    if (!Screen) throw EInvalidOperation("The graphics units start after the screen (InitForms)");
    for (TUnitStep& s : Steps) {
        if (s.Started) continue;
        // Marked before the step runs: a step that raises is not repeated by the next start-up,
        // while a shut-down still visits it.
        s.Started = true;
        if (s.StartUp) s.StartUp();
    }
}

void ShutDownGraphicsUnits() {
    for (auto s = std::rbegin(Steps); s != std::rend(Steps); ++s) {
        // Shut down, a unit may be started again (a second start-up of the library).
        if (!s->Started) continue;
        s->Started = false;
        if (s->ShutDown) s->ShutDown();
    }
}
