// Colour reduction: the six mapping methods against ImageMagick's "-colors 256" (with its
// default dithering and with +dither) on a 1024 x 768 plasma and on hald:8, in one run. The
// counters give the time's picture error per channel (mean absolute and RMS, red, green,
// blue) by one error routine for both. Then LZW encoding and decoding of a 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "graphics/QaGIF.h"
#include "graphics/QaGraph.h"

namespace {

// An empty rgb marks a picture that could not be made; otherwise it holds w * h * 3 bytes without
// row padding.
struct Image {
    int w = 0, h = 0;
    std::vector<Byte> rgb;  // top row first
};

// A file that cannot be opened yields an empty vector, which the callers detect by its size.
std::vector<Byte> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pictures, made once by ImageMagick as raw RGB in the temporary folder.
const Image& Picture(const std::string& name) {
    static std::map<std::string, Image> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Image img;
    // The fixed seed makes the plasma repeatable. Any name but "plasma" selects hald:8, which is
    // 512 x 512 pixels.
    std::string source = name == "plasma" ? "-size 1024x768 -seed 7 plasma:fractal" : "hald:8";
    img.w = name == "plasma" ? 1024 : 512;
    img.h = name == "plasma" ? 768 : 512;
    const std::string file = (std::filesystem::temp_directory_path() / ("zv_bench_" + name + ".rgb")).string();
    if (!std::filesystem::exists(file))
        std::system(("convert " + source + " -depth 8 rgb:'" + file + "' 2>/dev/null").c_str());
    img.rgb = ReadAll(file);
    // Raw RGB has no header, so the byte count is the only check on the file: the plasma must have
    // 1024 * 768 * 3 = 2,359,296 bytes. This also catches a failed convert, whose exit status is
    // not looked at.
    if (img.rgb.size() != size_t(img.w) * img.h * 3) img.rgb.clear();
    // The empty result of a failure is cached too. References handed out earlier stay valid, since
    // a std::map does not move its elements when others are added.
    return cache[name] = img;
}

// The picture as bottom-up 24-bit rows of blue, green, red.
std::vector<Byte> Dib24(const Image& img) {
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const Int64 stride = (Int64(img.w) * 3 + 3) / 4 * 4;
    std::vector<Byte> dib(size_t(stride * img.h), 0);
    // Row 0 of the picture lands in the last row of the DIB. Within a pixel, 2 - c swaps the
    // order, so c = 0 (blue) takes the third RGB byte.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            for (int c = 0; c < 3; ++c)
                dib[size_t((img.h - 1 - y) * stride + x * 3 + c)] = img.rgb[size_t((Int64(y) * img.w + x) * 3 + 2 - c)];
    return dib;
}

// Mean absolute and RMS error per channel between two top-down RGB pictures.
void SetErrors(benchmark::State& state, const std::vector<Byte>& a, const std::vector<Byte>& b) {
    // The empty case must stop here as well, or the means below would divide by zero.
    if (a.size() != b.size() || a.empty()) {
        state.SkipWithError("pictures of different sizes");
        return;
    }
    double abs[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        abs[i % 3] += std::fabs(d);
        sq[i % 3] += d * d;
    }
    // The number of pixels, which is also the number of samples per channel. Red errors of 0 and 4
    // over two pixels give a mean of 2 and an RMS of sqrt(16 / 2), about 2.83.
    const double n = double(a.size() / 3);
    const char* ch = "rgb";
    for (int c = 0; c < 3; ++c) {
        state.counters[std::string("mae_") + ch[c]] = abs[c] / n;
        state.counters[std::string("rms_") + ch[c]] = std::sqrt(sq[c] / n);
    }
}

// Only MapTo8Bit is inside the timed loop. The conversion to a DIB comes before it and the error
// measurement after it, on the output of the last iteration.
void Ours(benchmark::State& state, const std::string& name, TMappingMethod method) {
    const Image& img = Picture(name);
    if (img.rgb.empty()) {
        state.SkipWithError("ImageMagick could not make the picture");
        return;
    }
    const int w = img.w, h = img.h;
    // Row lengths of the 24-bit input and the 8-bit output, each rounded up to 4 bytes.
    const Int64 s24 = (Int64(w) * 3 + 3) / 4 * 4, s8 = (Int64(w) + 3) / 4 * 4;
    std::vector<Byte> in = Dib24(img);
    std::vector<Byte> out(size_t(s8 * h));
    TRGBQuad pal[256];
    for (auto _ : state) {
        MapTo8Bit(method, w, h, in.data(), out.data(), pal);
        benchmark::DoNotOptimize(out.data());
    }
    std::vector<Byte> back;
    back.reserve(img.rgb.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Looks the index up in the palette and reads the rows from the bottom, giving
            // top-down RGB that lines up byte for byte with img.rgb.
            const TRGBQuad& q = pal[out[size_t((h - 1 - y) * s8 + x)]];
            back.push_back(q.rgbRed), back.push_back(q.rgbGreen), back.push_back(q.rgbBlue);
        }
    SetErrors(state, img.rgb, back);
}

// The time covers the whole convert process, with its start-up and its reading and writing of
// files, whereas Ours times the mapping alone in memory.
void Magick(benchmark::State& state, const std::string& name, bool dither) {
    const Image& img = Picture(name);
    if (img.rgb.empty()) {
        state.SkipWithError("ImageMagick could not make the picture");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path();
    // This is the file Picture leaves in the temporary folder, so Picture has to be called first.
    const std::string in = (dir / ("zv_bench_" + name + ".rgb")).string();
    const std::string out = (dir / ("zv_bench_" + name + "_im.rgb")).string();
    // Headerless input needs its size and depth spelled out. In ImageMagick "+dither" turns
    // dithering off, and leaving it out keeps the default.
    const std::string cmd = "convert -size " + std::to_string(img.w) + "x" + std::to_string(img.h) +
                            " -depth 8 rgb:'" + in + "' " + (dither ? "" : "+dither ") + "-colors 256 -depth 8 rgb:'" +
                            out + "'";
    for (auto _ : state) {
        double t0 = zvbench::Now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        // The work happens in a child process, so the measured clock time is handed over; the
        // registration asks for manual time.
        state.SetIterationTime(zvbench::Now() - t0);
    }
    SetErrors(state, img.rgb, ReadAll(out));
}

struct Method { const char* name; TMappingMethod m; };
constexpr Method Methods[] = {{"mmHistogram", mmHistogram}, {"mmQuantize", mmQuantize}, {"mmTrunc784", mmTrunc784},
                              {"mmTrunc666", mmTrunc666}, {"mmTripel", mmTripel}, {"mmGrayscale", mmGrayscale}};

// An 8-bit frame of the plasma (by the histogram method) for the LZW coder.
struct Frame8 {
    int w = 1024, h = 768;
    std::vector<Byte> bits;
};
// Fills the frame on the first successful call. If the picture is missing, bits stays empty and
// the callers skip.
const Frame8& LzwFrame() {
    static Frame8 f;
    if (!f.bits.empty()) return f;
    const Image& img = Picture("plasma");
    if (img.rgb.empty()) return f;
    std::vector<Byte> in = Dib24(img);
    // 1024 is a multiple of 4, so the rows need no padding and the buffer is exactly width times
    // height.
    f.bits.assign(size_t(1024 * 768), 0);
    TRGBQuad pal[256];
    MapTo8Bit(mmHistogram, 1024, 768, in.data(), f.bits.data(), pal);
    return f;
}

void LzwEncodeFrame(benchmark::State& state) {
    // A copy of its own gives a writable buffer, as LzwFrame returns a const frame.
    Frame8 f = LzwFrame();
    if (f.bits.empty()) return state.SkipWithError("no picture");
    for (auto _ : state) {
        // A fresh stream per iteration, so the encoded data does not pile up from one pass to the
        // next.
        TMemoryStream s;
        LzwEncode(&s, TGifPixels{f.w, f.h, 8, f.bits.data(), Int64(f.bits.size())}, false);
        benchmark::DoNotOptimize(s.Size());
    }
    state.SetItemsProcessed(state.iterations() * f.w * f.h);
}
BENCHMARK(LzwEncodeFrame)->Unit(benchmark::kMillisecond);

void LzwDecodeFrame(benchmark::State& state) {
    Frame8 f = LzwFrame();
    if (f.bits.empty()) return state.SkipWithError("no picture");
    TMemoryStream data;
    // Encoded once before the loop, so that only decoding is repeated under the timer.
    LzwEncode(&data, TGifPixels{f.w, f.h, 8, f.bits.data(), Int64(f.bits.size())}, false);
    std::vector<Byte> out(f.bits.size());
    for (auto _ : state) {
        // Decoding has to start at the beginning of the data in every pass.
        data.SetPosition(0);
        // Clearing the buffer keeps pixels of the previous pass from hiding ones this pass failed
        // to write. It is part of the measured time.
        std::fill(out.begin(), out.end(), 0);
        LzwDecode(&data, TGifPixels{f.w, f.h, 8, out.data(), Int64(out.size())}, false, 8, false);
    }
    if (out != f.bits) state.SkipWithError("decoded frame differs");
    state.SetItemsProcessed(state.iterations() * f.w * f.h);
    state.counters["encoded_bytes"] = double(data.Size());
}
BENCHMARK(LzwDecodeFrame)->Unit(benchmark::kMillisecond);

// Registers 16 benchmarks, six methods and two ImageMagick runs for each of two pictures, under
// names such as "Reduce/plasma/mmQuantize". The lambdas capture by value because they run long
// after these loops have ended.
int Register() {
    for (const char* name : {"plasma", "hald8"}) {
        for (const Method& m : Methods)
            benchmark::RegisterBenchmark((std::string("Reduce/") + name + "/" + m.name).c_str(),
                                         [name, m](benchmark::State& s) { Ours(s, name, m.m); })
                ->Unit(benchmark::kMillisecond);
        for (bool dither : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("Reduce/") + name + (dither ? "/ImageMagick_colors256_dither" : "/ImageMagick_colors256_nodither")).c_str(),
                [name, dither](benchmark::State& s) { Magick(s, name, dither); })
                ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    return 0;
}
// Initialising this constant runs Register before main, so the benchmarks are known when the
// library starts.
const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
