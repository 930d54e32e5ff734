/*
 * Builds .qig picture files byte by byte, feeds them to the image loader, and checks which load,
 * which are refused and what the writer puts on disk. Small helpers assemble a header, palette and
 * payload, and the fixture writes them to a temporary folder where LoadImageFile can open them by
 * path. Loaded pictures live in one table shared by the whole process, so the fixture empties it
 * before and after each of its tests; the expected handle numbers depend on that. The last test
 * works on the image classes directly, without files or the table.
 */
#include "qm_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, one byte at a time, because the header fields sit at odd offsets and
// the result must not depend on the host's byte order. 2010426 is 0x1EAD3A and becomes 3A AD 1E
// 00.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
uint32_t get32(const Bytes& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Header offsets of the fields.
enum { kTag = 9, kKind = 13, kWidth = 17, kHeight = 21, kPaletteSize = 25, kPixelSize = 29, kStored = 33 };

// A .qig file put together by hand: header fields as given, then palette and payload.
Bytes qig(uint32_t kind, uint32_t w, uint32_t h, const Bytes& palette, const Bytes& payload, uint32_t pixelSize,
          uint32_t storedSize) {
    // 37 is the 9-byte magic plus seven 4-byte fields; the palette starts right behind it.
    Bytes b(37, 0);
    // Nine bytes are copied, so the string's terminating zero is part of the magic.
    std::memcpy(b.data(), "QM_IMAGE", 9);
    put32(b, kTag, 2010426);
    put32(b, kKind, kind);
    put32(b, kWidth, w);
    put32(b, kHeight, h);
    put32(b, kPaletteSize, (uint32_t)palette.size());
    // Unlike the palette size, these two sizes come from the caller and are not checked against
    // the payload, so a test can make the header lie. A stored size of 0 marks the payload as
    // plain pixels.
    put32(b, kPixelSize, pixelSize);
    put32(b, kStored, storedSize);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Picture content with gradients and a little noise, so zlib has real work.
Bytes picture(size_t n, uint32_t seed = 1) {
    Bytes p(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245 + 12345;
        // The gradient reaches at most 199 and the noise adds at most 3, so the sum of 202 fits a
        // byte without wrapping. With seed 1 the first byte is 0 + 2.
        p[i] = (uint8_t)((i / 7) % 200 + ((seed >> 16) & 3));
    }
    return p;
}
Bytes noise(size_t n, uint32_t seed = 7) {
    Bytes p(n);
    for (auto& v : p) {
        seed = seed * 1664525 + 1013904223;
        // Takes the top byte of the generator state, since the low bits of such a generator repeat
        // after short cycles and could give zlib something to compress.
        v = (uint8_t)(seed >> 24);
    }
    return p;
}
Bytes deflate(const Bytes& raw) {
    // compress2 reads n as the room available and overwrites it with the length used, so the
    // buffer starts at the worst case and is trimmed afterwards.
    uLongf n = compressBound(raw.size());
    Bytes out(n);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), raw.size(), 9), Z_OK);
    out.resize(n);
    return out;
}
Bytes inflate(const Bytes& packed, size_t size) {
    Bytes out(size);
    uLongf n = size;
    EXPECT_EQ(uncompress(out.data(), &n, packed.data(), packed.size()), Z_OK);
    // uncompress also succeeds when the stream yields less than the buffer holds; only this
    // comparison catches a short result.
    EXPECT_EQ(n, size);
    return out;
}

class ImageFiles : public testing::Test {
protected:
    void SetUp() override {
        // Images left by an earlier test would shift the handles, and tests here expect the first
        // load to return 0.
        ReleaseAllImages();
        dir_ = std::filesystem::temp_directory_path() /
               ("qig_test_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterised test contains a slash, as in "NothingAdded/wrong_magic", so
        // more than one folder level may have to be made.
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Runs after a failed ASSERT too, so tests may leave early, or end, with images still
        // loaded.
        ReleaseAllImages();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) { return (dir_ / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that is flushed and closed at the end of this statement,
        // before the caller can open the file. Opening truncates, so loops can reuse one file
        // name.
        std::ofstream(path(name), std::ios::binary).write((const char*)bytes.data(), bytes.size());
        return path(name);
    }
    Bytes read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // Stream buffer iterators keep whitespace bytes, which formatted reading would skip. A
        // file that cannot be opened gives an empty result, so callers check the size before
        // indexing.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;
};

// ---- loading

const uint32_t W = 5, H = 3;
// 256 palette entries of 3 bytes each. The differing seeds keep palette and pixels from being
// equal by accident.
const Bytes kPal = picture(768, 3);
const Bytes kI8 = picture(W * H, 5);
const Bytes kBgr = picture(W * H * 3, 9);

struct Reject {
    const char* name;
    // A function rather than finished bytes, so the file is built while its test runs and a failed
    // check in deflate is reported there, not during static initialization.
    std::function<Bytes()> file;
};

// The file is 37 + 768 + 15 = 820 bytes long; the damaged variants below are cut or patched from
// it.
Bytes validI8() { return qig(1, W, H, kPal, kI8, W * H, 0); }
Bytes validI8C() {
    Bytes z = deflate(kI8);
    return qig(1, W, H, kPal, z, W * H, (uint32_t)z.size());
}
// Works on its own copy and changes one header field only, leaving the rest of the file to
// contradict it.
Bytes with(Bytes b, size_t at, uint32_t v) {
    put32(b, at, v);
    return b;
}
// Drops the last n bytes (erase, not resize: the sanitizer build warns on a resize it cannot prove shrinks).
Bytes cut(Bytes b, size_t n) {
    // The clamp keeps the erase inside the buffer: cutting more than there is leaves an empty
    // file.
    b.erase(b.end() - (std::ptrdiff_t)std::min(n, b.size()), b.end());
    return b;
}

// Each entry is meant to fail for one reason. "header cut short" keeps 20 bytes and ends inside
// the width field; "palette cut short" drops 15 + 10 bytes, leaving 758 of 768 palette bytes;
// "damaged stream" flips bits in the fifth byte of the compressed data, past zlib's 2-byte header.
const Reject kRejects[] = {
    {"empty", [] { return Bytes(); }},
    {"header cut short", [] { return cut(validI8(), validI8().size() - 20); }},
    {"wrong magic", [] { Bytes b = validI8(); b[7] = 'F'; return b; }},
    {"ninth magic byte set", [] { Bytes b = validI8(); b[8] = 'X'; return b; }},
    {"wrong tag", [] { return with(validI8(), kTag, 2010427); }},
    {"unknown kind", [] { return with(validI8(), kKind, 2); }},
    {"zero width claiming pixels", [] { return with(validI8(), kWidth, 0); }},
    // -1 x -1 pixels is 1 byte modulo 2^32.
    {"negative dimensions", [] { return qig(1, 0xFFFFFFFF, 0xFFFFFFFF, kPal, Bytes(1), 1, 0); }},
    // 65536 x 21846 x 3 wraps to 131072 bytes.
    {"pixel size overflows", [] { return qig(0, 65536, 21846, {}, Bytes(131072), 131072, 0); }},
    {"pixel size too small", [] { return qig(1, W, H, kPal, Bytes(kI8.begin(), kI8.end() - 1), W * H - 1, 0); }},
    {"pixel size too large", [] { Bytes p = kI8; p.push_back(0); return qig(1, W, H, kPal, p, W * H + 1, 0); }},
    {"partial I8 palette", [] { return qig(1, W, H, Bytes(kPal.begin(), kPal.begin() + 300), kI8, W * H, 0); }},
    {"pixels cut short", [] { return cut(validI8(), 1); }},
    {"palette cut short", [] { return cut(validI8(), kI8.size() + 10); }},
    {"BGR24 palette larger than file", [] { return with(qig(0, W, H, {}, kBgr, W * H * 3, 0), kPaletteSize, 4096); }},
    {"stored data cut short", [] { return cut(validI8C(), 1); }},
    {"inflates short", [] {
         // An intact stream with a correct stored size that yields 14 bytes where the header
         // promises 15, so only the inflated length is wrong.
         Bytes z = deflate(Bytes(kI8.begin(), kI8.end() - 1));
         return qig(1, W, H, kPal, z, W * H, (uint32_t)z.size());
     }},
    {"inflates long", [] {
         Bytes raw = kI8;
         raw.push_back(1);
         // The opposite case: 16 bytes come out where 15 are declared, and the loader must refuse
         // rather than keep the first 15.
         Bytes z = deflate(raw);
         return qig(1, W, H, kPal, z, W * H, (uint32_t)z.size());
     }},
    {"damaged stream", [] { Bytes b = validI8C(); b[37 + 768 + 4] ^= 0x55; return b; }},
    {"not a zlib stream", [] { return qig(1, W, H, kPal, kI8, W * H, W * H); }},
    // 900 million pixels claimed from 10 stored bytes: no stream expands that much.
    {"impossible inflate ratio", [] { return qig(1, 30000, 30000, kPal, Bytes(10), 900000000, 10); }},
};

// GoogleTest picks this up to show the case name; otherwise it would dump the raw bytes of the
// struct.
void PrintTo(const Reject& c, std::ostream* os) { *os << c.name; }

class Rejects : public ImageFiles, public testing::WithParamInterface<Reject> {};

TEST_P(Rejects, NothingAdded) {
    Bytes file = GetParam().file();
    // A good image is loaded first, so the size check at the end shows both that the bad file
    // added nothing and that the table was not emptied.
    int keep = LoadImageFile(write("keep.qig", validI8()).c_str());
    ASSERT_EQ(keep, 0);
    EXPECT_EQ(LoadImageFile(write("bad.qig", file).c_str()), -1);
    EXPECT_EQ(ImageTable().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Loader, Rejects, testing::ValuesIn(kRejects), [](const auto& info) {
    std::string n;
    // GoogleTest accepts only letters, digits and underscores here, and names must stay distinct
    // after the replacement. The cast is needed because isalnum is undefined for negative char
    // values.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum((unsigned char)*p) ? *p : '_';
    return n;
});

TEST_F(ImageFiles, MissingFileAndNullPath) {
    EXPECT_EQ(LoadImageFile(path("none.qig").c_str()), -1);
    EXPECT_EQ(LoadImageFile(nullptr), -1);
    // On some systems opening a folder succeeds and only reading it fails, so this takes a
    // different path from the missing file.
    EXPECT_EQ(LoadImageFile(dir_.string().c_str()), -1);
    EXPECT_TRUE(ImageTable().empty());
}

struct Accept {
    const char* name;
    Bytes file;
    int32_t kind;
    Bytes pixels;
    Bytes palette;  // empty for BGR24
};

TEST_F(ImageFiles, AcceptedFiles) {
    Bytes zBgr = deflate(kBgr);
    Bytes trailing = validI8();
    trailing.insert(trailing.end(), 5, 0xEE);
    // Two cases separate the kinds: an I8 file without a palette gets 768 zero bytes, while a
    // BGR24 file with 12 palette bytes must have them skipped, so its pixels start at offset 49.
    const Accept cases[] = {
        {"plain I8", validI8(), 1, kI8, kPal},
        {"compressed I8", validI8C(), 1, kI8, kPal},
        {"I8 without palette is black", qig(1, W, H, {}, kI8, W * H, 0), 1, kI8, Bytes(768, 0)},
        {"plain BGR24", qig(0, W, H, {}, kBgr, W * H * 3, 0), 0, kBgr, {}},
        {"compressed BGR24", qig(0, W, H, {}, zBgr, W * H * 3, (uint32_t)zBgr.size()), 0, kBgr, {}},
        {"BGR24 palette skipped", qig(0, W, H, Bytes(12, 0xAB), kBgr, W * H * 3, 0), 0, kBgr, {}},
        {"bytes after the pixels", trailing, 1, kI8, kPal},
    };
    for (const Accept& c : cases) {
        SCOPED_TRACE(c.name);
        int h = LoadImageFile(write("ok.qig", c.file).c_str());
        ASSERT_GE(h, 0);
        QM_QuilmarImage* image = ImageAt(h);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->width, (int32_t)W);
        EXPECT_EQ(image->height, (int32_t)H);
        EXPECT_EQ(Bytes(image->Pixels(), image->Pixels() + c.pixels.size()), c.pixels);
        // An empty expected palette means the image must report none at all, which is not the same
        // as a black one.
        if (c.palette.empty()) {
            EXPECT_EQ(image->Palette(), nullptr);
        } else {
            ASSERT_NE(image->Palette(), nullptr);
            EXPECT_EQ(Bytes(image->Palette(), image->Palette() + 768), c.palette);
        }
        ReleaseImage(h);
    }
}

// A picture without rows or columns is a consistent file: it loads, with nothing to draw.
TEST_F(ImageFiles, EmptyPicturesLoad) {
    const Bytes empty;
    // Even empty input compresses to a few bytes of header and checksum, so the stored size is not
    // 0 and the loader has to inflate a stream that yields nothing.
    const Bytes z = deflate(empty);
    struct Case {
        const char* name;
        Bytes file;
        int32_t kind, w, h;
    } cases[] = {
        {"I8 without columns", qig(1, 0, 3, kPal, {}, 0, 0), 1, 0, 3},
        {"BGR24 without rows", qig(0, 5, 0, {}, {}, 0, 0), 0, 5, 0},
        {"compressed, nothing at all", qig(1, 0, 0, kPal, z, 0, (uint32_t)z.size()), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = LoadImageFile(write("empty.qig", c.file).c_str());
        ASSERT_GE(h, 0);
        QM_QuilmarImage* image = ImageAt(h);
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        // A null pointer is what an image without a successful Create reports, so a loaded picture
        // must differ from it even with zero pixels.
        EXPECT_NE(image->Pixels(), nullptr);
        if (c.kind == 1) {
            EXPECT_EQ(Bytes(image->Palette(), image->Palette() + 768), kPal);
        }
        ReleaseImage(h);
    }
}

TEST_F(ImageFiles, HandlesAreReused) {
    std::string p = write("a.qig", validI8());
    EXPECT_EQ(LoadImageFile(p.c_str()), 0);
    EXPECT_EQ(LoadImageFile(p.c_str()), 1);
    EXPECT_EQ(LoadImageFile(p.c_str()), 2);
    ReleaseImage(1);
    EXPECT_EQ(ImageAt(1), nullptr);
    EXPECT_EQ(LoadImageFile(p.c_str()), 1);
    // Freed as 2 then 0 but refilled as 0 then 2, so slots are not reused in the order they were
    // released; with no gap left, the next load appends 3.
    ReleaseImage(2);
    ReleaseImage(0);
    EXPECT_EQ(LoadImageFile(p.c_str()), 0);  // lowest empty slot first
    EXPECT_EQ(LoadImageFile(p.c_str()), 2);
    EXPECT_EQ(LoadImageFile(p.c_str()), 3);
    // A failed load takes no slot.
    ReleaseImage(1);
    EXPECT_EQ(LoadImageFile(path("none.qig").c_str()), -1);
    EXPECT_EQ(LoadImageFile(p.c_str()), 1);

    // Handles outside the table are ignored on release and give null on lookup. With four slots
    // the last valid handle is 3, so 4 tests the exact upper edge.
    ReleaseImage(-1);
    ReleaseImage(99);
    EXPECT_EQ(ImageTable().size(), 4u);
    EXPECT_EQ(ImageAt(-1), nullptr);
    EXPECT_EQ(ImageAt(4), nullptr);
    ReleaseAllImages();
    EXPECT_TRUE(ImageTable().empty());
    // Numbering starts over once everything is released.
    EXPECT_EQ(LoadImageFile(p.c_str()), 0);
}

// ---- writing

struct WriteCase {
    const char* name;
    int32_t kind;
    int32_t w, h;
    bool compressed;
    bool noisy;  // noise does not compress, so it must be stored plain
};

const WriteCase kWrites[] = {
    {"I8 plain", 1, 31, 17, false, false},
    {"I8 compressed", 1, 31, 17, true, false},
    {"BGR24 plain", 0, 13, 9, false, false},
    {"BGR24 compressed", 0, 13, 9, true, false},
    {"I8 incompressible", 1, 16, 16, true, true},
    {"BGR24 incompressible", 0, 7, 5, true, true},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writes : public ImageFiles, public testing::WithParamInterface<WriteCase> {};

// The file is checked byte by byte before it is loaded back; a round trip alone would miss an
// error that writer and loader share.
TEST_P(Writes, RoundTrip) {
    const WriteCase& c = GetParam();
    size_t bpp = c.kind == 1 ? 1 : 3;
    size_t n = (size_t)c.w * c.h * bpp;
    Bytes pixels = c.noisy ? noise(n) : picture(n);
    QM_Image_I8 i8;
    QM_Image_BGR24 bgr;
    // Both objects exist, but only the one matching the kind is used; the cast gives the two
    // branches a common pointer type.
    QM_QuilmarImage* image = c.kind == 1 ? (QM_QuilmarImage*)&i8 : &bgr;
    ASSERT_TRUE(image->Create(c.w, c.h, pixels.data()));
    if (c.kind == 1) {
        ASSERT_TRUE(image->SetPalette(kPal.data()));
    }

    std::string p = path("out.qig");
    ASSERT_TRUE(WriteImageFile(p.c_str(), image, c.compressed));
    Bytes file = read(p);
    ASSERT_GE(file.size(), 37u);
    // Magic with its ending zero, then the tag 2010426 = 0x1EAD3A, low byte first.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13),
              Bytes({'Q', 'M', '_', 'I', 'M', 'A', 'G', 'E', 0, 0x3A, 0xAD, 0x1E, 0x00}));
    EXPECT_EQ(get32(file, kKind), (uint32_t)c.kind);
    EXPECT_EQ(get32(file, kWidth), (uint32_t)c.w);
    EXPECT_EQ(get32(file, kHeight), (uint32_t)c.h);
    uint32_t paletteSize = c.kind == 1 ? 768 : 0;
    EXPECT_EQ(get32(file, kPaletteSize), paletteSize);
    EXPECT_EQ(get32(file, kPixelSize), n);
    uint32_t stored = get32(file, kStored);
    // Compression is a request: when the packed data would not be smaller, the writer keeps plain
    // pixels and records 0.
    if (c.compressed && !c.noisy) {
        EXPECT_GT(stored, 0u);
        EXPECT_LT(stored, n);
    } else {
        EXPECT_EQ(stored, 0u);
    }
    // Nothing may follow the payload. Plain I8 at 31 x 17 gives 37 + 768 + 527 = 1332 bytes; plain
    // BGR24 at 13 x 9 gives 37 + 0 + 351 = 388.
    ASSERT_EQ(file.size(), 37 + paletteSize + (stored ? stored : n));
    if (paletteSize) {
        EXPECT_EQ(Bytes(file.begin() + 37, file.begin() + 37 + 768), kPal);
    }
    Bytes payload(file.begin() + 37 + paletteSize, file.end());
    EXPECT_EQ(stored ? inflate(payload, n) : payload, pixels);

    int h = LoadImageFile(p.c_str());
    ASSERT_GE(h, 0);
    QM_QuilmarImage* back = ImageAt(h);
    EXPECT_EQ(back->kind, c.kind);
    EXPECT_EQ(back->width, c.w);
    EXPECT_EQ(back->height, c.h);
    EXPECT_EQ(Bytes(back->Pixels(), back->Pixels() + n), pixels);
    if (c.kind == 1) {
        EXPECT_EQ(Bytes(back->Palette(), back->Palette() + 768), kPal);
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, Writes, testing::ValuesIn(kWrites), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum((unsigned char)*p) ? *p : '_';
    return n;
});

TEST_F(ImageFiles, WriterFailures) {
    QM_Image_I8 image;
    EXPECT_FALSE(WriteImageFile(path("x.qig").c_str(), &image, false));  // no pixels yet
    // From here the image has pixels, so the following refusals come from the path or the null
    // image and not from missing content.
    ASSERT_TRUE(image.Create(2, 2, nullptr));
    std::string missingFolder = path("no_such_folder/x.qig");
    EXPECT_FALSE(WriteImageFile(missingFolder.c_str(), &image, true));
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    EXPECT_FALSE(WriteImageFile(nullptr, &image, false));
    EXPECT_FALSE(WriteImageFile(path("x.qig").c_str(), nullptr, false));
}

TEST_F(ImageFiles, I8WithoutPaletteWritesBlack) {
    QM_Image_I8 image;
    ASSERT_TRUE(image.Create(3, 1, Bytes{1, 2, 3}.data()));
    ASSERT_TRUE(WriteImageFile(path("b.qig").c_str(), &image, false));
    Bytes file = read(path("b.qig"));
    // The palette is written in full although none was set: 37 + 768 + 3 = 808 bytes.
    ASSERT_EQ(file.size(), 37u + 768 + 3);
    EXPECT_EQ(Bytes(file.begin() + 37, file.begin() + 37 + 768), Bytes(768, 0));
}

// ---- image classes

TEST(ImageClasses, CreateAndPalette) {
    QM_Image_BGR24 bgr;
    QM_Image_I8 i8;
    EXPECT_EQ(bgr.kind, 0);
    EXPECT_EQ(i8.kind, 1);
    EXPECT_EQ(bgr.Pixels(), nullptr);
    EXPECT_EQ(i8.Palette(), nullptr);

    Bytes data = picture(2 * 3 * 3);
    ASSERT_TRUE(bgr.Create(2, 3, data.data()));
    EXPECT_EQ(Bytes(bgr.Pixels(), bgr.Pixels() + data.size()), data);
    // A second Create replaces the first picture. Null data means zeroed pixels, 4 x 1 x 3 = 12
    // bytes, with nothing left of the earlier content.
    ASSERT_TRUE(bgr.Create(4, 1, nullptr));
    EXPECT_EQ(bgr.width, 4);
    EXPECT_EQ(bgr.height, 1);
    EXPECT_EQ(Bytes(bgr.Pixels(), bgr.Pixels() + 12), Bytes(12, 0));
    EXPECT_EQ(bgr.Palette(), nullptr);
    EXPECT_FALSE(bgr.SetPalette(kPal.data()));

    // The palette can be set before any pixels exist.
    ASSERT_TRUE(i8.SetPalette(kPal.data()));
    EXPECT_EQ(Bytes(i8.Palette(), i8.Palette() + 768), kPal);
    // Null resets the palette to black instead of removing it.
    ASSERT_TRUE(i8.SetPalette(nullptr));
    EXPECT_EQ(Bytes(i8.Palette(), i8.Palette() + 768), Bytes(768, 0));

    // Sizes that cannot be represented are refused, not wrapped.
    EXPECT_FALSE(i8.Create(-1, 5, nullptr));
    EXPECT_EQ(i8.Pixels(), nullptr);
    // 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass as an empty picture. The
    // image held 4 x 1 pixels until now, so the null check below shows that a refused Create also
    // drops the old ones.
    EXPECT_FALSE(bgr.Create(65536, 65536, nullptr));
    EXPECT_EQ(bgr.Pixels(), nullptr);
}

}  // namespace
