// A 60-frame 640 x 480 GIF made by ImageMagick once in the temporary folder: read (frames kept
// encoded), every frame decoded, written back as read, and encoded anew from the decoded
// frames; against PIL opening it, loading every frame and saving all of them, in the same run.
// Counters: milliseconds of each step (best of the iterations), and the growth of the
// process's peak resident memory in MB (ours over the whole run, PIL's over its own work).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "bench/BenchUtil.h"
#include "graphics/QaGIF.h"
#include "platform/graphics/GuiInit.h"

namespace {

std::string MakeGif() {
    const std::string file = std::filesystem::temp_directory_path().string() + "/zv_bench_60x640x480.gif";
    if (!std::filesystem::exists(file)) {
        const std::string make = "convert -delay 5 -size 640x480 plasma:fractal -seed 11 -duplicate 59 "
                                 "-virtual-pixel tile -distort SRT '%[fx:t*6]' -loop 0 '" + file +
                                 ".part' 2>/dev/null && mv '" + file + ".part' '" + file + "'";
        if (std::system(make.c_str()) != 0) return {};
    }
    return file;
}

double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void OurGif(benchmark::State& state) {
    EnsureGuiApplication();
    const std::string file = MakeGif();
    if (file.empty()) {
        state.SkipWithError("ImageMagick could not make the GIF");
        return;
    }
    TMemoryStream bytes;
    bytes.LoadFromFile(file);
    const double before = PeakMB();
    double read = 1e9, decode = 1e9, write = 1e9, encode = 1e9;
    for (auto _ : state) {
        TGIFImage gif;
        bytes.SetPosition(0);
        double t = zvbench::Now();
        gif.ReadStream(bytes.Size(), &bytes, false);
        read = std::min(read, zvbench::Now() - t);
        if (gif.Count() != 60) {
            state.SkipWithError("the GIF does not have 60 frames");
            return;
        }
        t = zvbench::Now();
        gif.DecodeAllFrames();
        decode = std::min(decode, zvbench::Now() - t);
        TMemoryStream out;
        t = zvbench::Now();
        gif.SaveToStream(&out);
        write = std::min(write, zvbench::Now() - t);
        TGIFImage made;
        t = zvbench::Now();
        for (int i = 0; i < gif.Count(); ++i) made.AddFrame(gif.Frames(i)->Bitmap());
        TMemoryStream encoded;
        made.SaveToStream(&encoded);
        encode = std::min(encode, zvbench::Now() - t);
        benchmark::DoNotOptimize(encoded.Size());
    }
    state.counters["read_ms"] = read * 1000;
    state.counters["decode_ms"] = decode * 1000;
    state.counters["write_ms"] = write * 1000;
    state.counters["encode_write_ms"] = encode * 1000;
    state.counters["peak_growth_MB"] = PeakMB() - before;
}
BENCHMARK(OurGif)->Unit(benchmark::kMillisecond)->Iterations(3);

// PIL in the same run: open, seek and load every frame, save all frames; best of 3, timed
// inside python, with its peak memory growth.
void PilGif(benchmark::State& state) {
    const std::string file = MakeGif();
    if (file.empty()) {
        state.SkipWithError("ImageMagick could not make the GIF");
        return;
    }
    double open = 0, decode = 0, save = 0, peak = 0;
    for (auto _ : state) {
        const std::string cmd = "/usr/bin/python3 - '" + file + "' <<'PY'\n"
            "import io, resource, sys, time\n"
            "from PIL import Image, ImageSequence\n"
            "base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
            "best = [9e9, 9e9, 9e9]\n"
            "for i in range(3):\n"
            "    t = time.perf_counter(); im = Image.open(sys.argv[1]); n = im.n_frames; t1 = time.perf_counter()\n"
            "    frames = []\n"
            "    for f in ImageSequence.Iterator(im):\n"
            "        f.load(); frames.append(f.copy())\n"
            "    t2 = time.perf_counter()\n"
            "    out = io.BytesIO(); frames[0].save(out, 'GIF', save_all=True, append_images=frames[1:])\n"
            "    t3 = time.perf_counter()\n"
            "    best = [min(best[0], t1 - t), min(best[1], t2 - t1), min(best[2], t3 - t2)]\n"
            "peak = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - base) / 1024\n"
            "print(best[0], best[1], best[2], peak)\nPY\n";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p || std::fscanf(p, "%lf %lf %lf %lf", &open, &decode, &save, &peak) != 4) {
            if (p) ::pclose(p);
            state.SkipWithError("python3-pil failed");
            return;
        }
        ::pclose(p);
    }
    state.counters["read_ms"] = open * 1000;
    state.counters["decode_ms"] = decode * 1000;
    state.counters["encode_write_ms"] = save * 1000;
    state.counters["peak_growth_MB"] = peak;
}
BENCHMARK(PilGif)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
