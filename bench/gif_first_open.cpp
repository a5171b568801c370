// The first open of a GIF in a fresh process, as a viewer opens it: the file read and every
// frame decoded to the 32-bit picture we hold, and kept. bench/gif_first_open.sh runs it side
// by side with PIL loading the same file and converting every frame to RGBA.
#include <cstdio>

#include "graphics/QaGIF.h"
#include "platform/graphics/GuiInit.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_first_open FILE.gif\n");
        return 2;
    }
    EnsureGuiApplication();
    TGIFImage gif;
    gif.LoadFromFile(argv[1]);
    gif.DecodeAllFrames();
    long long pixels = 0;
    for (int i = 0; i < gif.Count(); ++i) {
        TBitmap* b = gif.Frames(i)->Bitmap();
        pixels += (long long)b->Width() * b->Height();
    }
    std::printf("%d frames, %lld pixels\n", gif.Count(), pixels);
    return 0;
}
