// Frame switching of an animated GIF: 100 frames of 400 x 300 made by ImageMagick once in the
// temporary folder. Each switch extracts the frame, decodes it and draws it; the time column
// is milliseconds a switch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/BenchUtil.h"
#include "controls/VekPicture.h"
#include "platform/controls/Forms.h"

namespace {

std::string MakeGif() {
    const std::string file = std::filesystem::temp_directory_path().string() + "/zv_bench_100x400x300.gif";
    if (!std::filesystem::exists(file)) {
        // A turning gradient: every frame differs (this takes a minute or two, once).
        const std::string make = "convert -delay 4 -size 400x300 gradient:red-blue -duplicate 99 "
                                 "-virtual-pixel tile -distort SRT '%[fx:t*3.6]' -loop 0 '" +
                                 file + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0) return {};
    }
    return file;
}

void FrameSwitch(benchmark::State& state) {
    InitForms();
    const std::string file = MakeGif();
    if (file.empty()) {
        state.SkipWithError("ImageMagick could not make the GIF");
        return;
    }
    TIPicture p;
    p.LoadFromFile(file);
    if (p.GetFrameCount() != 100) {
        state.SkipWithError("the GIF does not have 100 frames");
        return;
    }
    TBitmap sheet(400, 300, pf24bit);
    int frame = 1;
    for (auto _ : state) {
        frame = frame % 100 + 1;
        p.SetFrame(frame);
        p.Draw(sheet.Canvas(), TRect{0, 0, 400, 300});
    }
}
BENCHMARK(FrameSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
