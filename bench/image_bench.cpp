// Loading a compressed .qig against bare inflate of its payload, and an I8C conversion
// against bare level-9 compression of the bitmap's pixels.
#include "qm_converter.h"
#include "qm_image.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Indexed picture content: a diagonal gradient, a few discs and bars, and sparse noise,
// roughly what the game's drawn backgrounds give zlib to chew on.
Bytes picture(int w, int h) {
    Bytes p((size_t)w * h);
    // The fixed seed gives the same noise on every run, so the compressed size and the timings
    // stay comparable.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = ((x + 2 * y) / 9) % 96;
            for (int d = 0; d < 5; ++d) {
                int cx = w * (d + 1) / 6, cy = h * (d % 3 + 1) / 4, r = h / (5 + d);
                // Discs are drawn over the gradient and a later one covers an earlier one. At 480
                // x 272 the first has its centre at (80, 68) and a radius of 54.
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) v = 100 + d * 20 + (x / 4 + y / 4) % 8;
            }
            if (y % 97 < 6 && x % 300 < 220) v = 210 + x % 3;
            seed = seed * 1103515245 + 12345;
            if ((seed >> 16) % 11 == 0) v += (int)((seed >> 8) % 5);
            // The mask never cuts anything off: the gradient ends at 95, discs at 187, bars at
            // 212, and noise adds at most 4.
            p[(size_t)y * w + x] = (uint8_t)(v & 0xFF);
        }
    }
    return p;
}

// The names are fixed, so a later run overwrites the files of the one before; nothing here deletes
// them.
std::filesystem::path scratch(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quilmar_bench";
    std::filesystem::create_directories(dir);
    return dir / name;
}

Bytes readHost(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Stores the value low byte first, as bitmap headers need it; the four bytes from `at` must
// already exist in the buffer.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// An 8-bit bottom-up bitmap with a 256-entry palette (one entry near key green).
Bytes bitmap8(int w, int h, const Bytes& pixels) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 8, while 1920 stays
    // 1920.
    size_t stride = ((size_t)w + 3) & ~(size_t)3;
    // 54 bytes of headers and 256 palette entries of four bytes come before the pixels. Zero
    // filling also sets the fields not written below, such as the compression field (0 means
    // uncompressed), and the row padding.
    Bytes b(54 + 1024 + stride * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, (uint32_t)b.size());
    put32(b, 10, 54 + 1024);
    put32(b, 14, 40);
    put32(b, 18, (uint32_t)w);
    put32(b, 22, (uint32_t)h);
    b[26] = 1;
    b[28] = 8;
    put32(b, 46, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = &b[54 + i * 4];
        e[0] = (uint8_t)i, e[1] = (uint8_t)(255 - i), e[2] = (uint8_t)(i * 7);
    }
    // Index 37 lies within the gradient's range, so pixels of the picture really use this entry.
    b[54 + 37 * 4] = 1, b[54 + 37 * 4 + 1] = 254, b[54 + 37 * 4 + 2] = 2;
    for (int y = 0; y < h; ++y) std::memcpy(&b[54 + 1024 + y * stride], &pixels[(size_t)y * w], w);
    return b;
}

struct QigFixture {
    std::string path;
    Bytes payload;  // the compressed pixel bytes of the file
    uint32_t pixelSize = 0;
};

const QigFixture& qigFixture() {
    // Built once, on the first call. The benchmarks call this before their timed loop, so making
    // the file is not measured.
    static QigFixture f = [] {
        QigFixture q;
        const int w = 480, h = 272;
        Bytes pixels = picture(w, h);
        QM_Image_I8 image;
        image.Create(w, h, pixels.data());
        image.SetPalette(nullptr);
        q.path = scratch("load.qig").string();
        if (!WriteImageFile(q.path.c_str(), &image, true)) return q;
        Bytes file = readHost(q.path);
        // The compressed pixels start at byte 805 and run to the end of the file. This offset must
        // follow the layout WriteImageFile writes, or the bare benchmark gets something other than
        // the zlib stream.
        q.payload.assign(file.begin() + 37 + 768, file.end());
        q.pixelSize = image.PixelSize();
        return q;
    }();
    return f;
}

void BM_LoadImageFileI8C(benchmark::State& state) {
    const QigFixture& f = qigFixture();
    for (auto _ : state) {
        int handle = LoadImageFile(f.path.c_str());
        if (handle < 0) {
            state.SkipWithError("load failed");
            break;
        }
        // Pairs with each load so that images do not pile up over the iterations; its time counts
        // too.
        ReleaseImage(handle);
    }
    // Counts uncompressed bytes, as the bare benchmark does, so the two rates compare directly.
    state.SetBytesProcessed((int64_t)state.iterations() * f.pixelSize);
}
BENCHMARK(BM_LoadImageFileI8C);

void BM_BareUncompress480x272(benchmark::State& state) {
    const QigFixture& f = qigFixture();
    Bytes out(f.pixelSize);
    for (auto _ : state) {
        // uncompress reads the capacity from n and overwrites it with the size produced, so it is
        // set again for each pass.
        uLongf n = out.size();
        if (uncompress(out.data(), &n, f.payload.data(), f.payload.size()) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * f.pixelSize);
}
BENCHMARK(BM_BareUncompress480x272);

struct BmpFixture {
    std::string source, target;
    Bytes pixels;
};

const BmpFixture& bmpFixture() {
    static BmpFixture f = [] {
        BmpFixture b;
        const int w = 1920, h = 1080;
        b.pixels = picture(w, h);
        b.source = scratch("convert.bmp").string();
        b.target = scratch("convert.qig").string();
        Bytes file = bitmap8(w, h, b.pixels);
        // The temporary stream closes at the end of this statement, so the bitmap is complete on
        // disk before a conversion opens it.
        std::ofstream(b.source, std::ios::binary).write((const char*)file.data(), file.size());
        return b;
    }();
    return f;
}

void BM_ConvertI8C1920x1080(benchmark::State& state) {
    const BmpFixture& f = bmpFixture();
    for (auto _ : state) {
        if (ConvertI8(f.source.c_str(), f.target.c_str(), true, 4) != QM_CONVERT_OK) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * f.pixels.size());
}
BENCHMARK(BM_ConvertI8C1920x1080)->Unit(benchmark::kMillisecond);

void BM_BareCompress2Level9_1920x1080(benchmark::State& state) {
    const BmpFixture& f = bmpFixture();
    // As large as the input, not the larger worst case of zlib. That is enough because this
    // picture compresses well; content that does not shrink would end in Z_BUF_ERROR and skip the
    // benchmark.
    Bytes out(f.pixels.size());
    for (auto _ : state) {
        uLongf n = out.size();
        if (compress2(out.data(), &n, f.pixels.data(), f.pixels.size(), 9) != Z_OK) {
            state.SkipWithError("compress2 failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * f.pixels.size());
}
BENCHMARK(BM_BareCompress2Level9_1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
