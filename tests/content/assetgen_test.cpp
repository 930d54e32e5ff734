// The asset generator's pieces: descriptions, hard edges, palettes, bitmaps, texts, sounds.
#include "desc.h"
#include "gbk.h"
#include "paint.h"
#include "pictures.h"
#include "raster.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using namespace assetgen;

namespace {

// The sources run in GBK; descriptions and labels are UTF-8.
std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The set drops order and duplicates, so comparing it shows which names came out; the order is
// covered by the indexed checks on d.pictures.
std::set<std::string> Names(const Description& d) {
    std::set<std::string> out;
    for (const PictureEntry& p : d.pictures) out.insert(p.name);
    return out;
}

TEST(AssetDescription, StatesStylesEachAndContinuationExpand) {
    Description d = ParseDescription(
        "folder Skin\\Default\n"
        "style tab paint=button fill=light states=Up:normal,Over:over\n"
        "# a comment between statements\n"
        "picture Button\\Map_{} 64x22 bgr24c style=tab\n"
        "    label=map fill=gold\n"
        "each d=0,1,2: picture Clock\\$d 5x12 bgr24c paint=pixel_digit text=$d\n"
        "folder Data\\Sound\n"
        "sound Click.wav recipe=wood_click\n",
        "t.pics");
    // The text after the check is evaluated on failure alone, so errors[0] is not read from an
    // empty vector.
    ASSERT_TRUE(d.errors.empty()) << d.errors[0];
    EXPECT_EQ(Names(d), (std::set<std::string>{"Skin\\Default\\Button\\Map_Up", "Skin\\Default\\Button\\Map_Over",
                                               "Skin\\Default\\Clock\\0", "Skin\\Default\\Clock\\1",
                                               "Skin\\Default\\Clock\\2"}));
    // Pictures stand in statement order, and within a statement in the order of its states, so
    // index 1 is the Over state of the first picture.
    const PictureEntry& over = d.pictures[1];
    EXPECT_EQ(over.state, State::Over);
    EXPECT_EQ(over.params.at("fill"), "gold");  // the entry's own value beats the style's
    EXPECT_EQ(over.params.at("label"), "map");   // from the continuation line
    // The states list is used up by the expansion and must not reach the painter as a parameter.
    EXPECT_EQ(over.params.count("states"), 0u);
    EXPECT_EQ(over.width, 64);
    // Two Map states come before the clock digits, so index 4 is the third digit, with $d replaced
    // by 2.
    EXPECT_EQ(d.pictures[4].params.at("text"), "2");
    ASSERT_EQ(d.sounds.size(), 1u);
    EXPECT_EQ(d.sounds[0].name, "Data\\Sound\\Click.wav");
}

TEST(AssetDescription, MistakesAreReportedWithTheirLine) {
    // Each text holds one mistake, and the fragment is the part of the message that names it.
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"picture A 10x bgr24 paint=button", "bad size"},
        {"picture A 10x10 png paint=button", "unknown format"},
        {"picture A_{} 10x10 bgr24 paint=button", "needs states="},
        {"picture A 10x10 bgr24 paint=button states=Up:normal", "needs {}"},
        {"picture A_{} 10x10 bgr24 states=Up:pressed", "Word:state"},
        {"picture A 10x10 bgr24 style=nothing", "unknown style"},
        {"picture A 10x10 bgr24 label=\"open", "unterminated quote"},
        {"picture A 10x10 bgr24 loose", "key=value"},
        {"draw A", "unknown statement"},
        {"each d 1,2: picture A 1x1 bgr24", "each takes"},
    };
    for (const Case& c : cases) {
        Description d = ParseDescription(std::string("\n") + c.text, "bad.pics");
        // One mistake must give exactly one error, with no others following from it; the assert
        // also makes errors[0] readable.
        ASSERT_EQ(d.errors.size(), 1u) << c.text;
        EXPECT_NE(d.errors[0].find("bad.pics:2:"), std::string::npos) << d.errors[0];
        EXPECT_NE(d.errors[0].find(c.fragment), std::string::npos) << d.errors[0];
    }
}

// A disc drawn with antialiasing on nothing: edge pixels are either the disc's colour
// (or blended over the matte) or exactly key green, never in between.
TEST(AssetHarden, EdgesAreHardAgainstKeyGreen) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 21, 21);
    cairo_t* cr = cairo_create(s);
    // The end angle 6.3 is a little more than a full turn of 6.283, so the outline closes without
    // a gap.
    cairo_arc(cr, 10.5, 10.5, 8.3, 0, 6.3);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The same surface is hardened twice: without a matte the half-covered rim pixels must turn
    // into key or full red, with a blue matte they may be blended.
    for (bool withMatte : {false, true}) {
        std::optional<Colour> matte;
        if (withMatte) matte = Colour::rgb8(0, 0, 255);
        Rgb out = Harden(s, matte);
        int key = 0, solid = 0, blended = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                const uint8_t* p = out.at(x, y);
                if (out.isKey(x, y)) ++key;
                else if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++solid;
                else {
                    ++blended;
                    EXPECT_TRUE(withMatte) << "edge colour without a matte at " << x << "," << y;
                    EXPECT_EQ(p[1], 0) << "green mixed into an edge";
                    // A rim pixel mixes red (255, 0, 0) with the matte (0, 0, 255), so red and
                    // blue add up to 255: at about half cover, 128 + 127. Any green would come
                    // from the key colour.
                    EXPECT_EQ(p[0] + p[2], 255) << "edge not on the line from red to the matte";
                }
            }
        EXPECT_GT(key, 0);
        // The disc covers about 3.14 * 8.3 * 8.3 = 216 pixels, so 150 leaves room for the rim that
        // is not counted as solid.
        EXPECT_GT(solid, 150);
        // Works in both directions: blended pixels must appear with the matte and must be absent
        // without it.
        EXPECT_EQ(blended > 0, withMatte);
        EXPECT_TRUE(out.isKey(0, 0));
        EXPECT_FALSE(out.isKey(10, 10));
    }
    cairo_surface_destroy(s);
}

TEST(AssetQuantise, KeyGreenIsIndexZeroAndOnlyForKeyPixels) {
    // A gradient with a key green hole and one flat colour that must stay exact.
    Rgb p(64, 32);
    const Colour flat = Colour::rgb8(0x23, 0x2D, 0x41);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* c = p.at(x, y);
            // Columns 20 to 29 are the key green hole, 50 to 63 the flat colour, and the rest the
            // gradient.
            if (x >= 20 && x < 30) {
                c[0] = 0, c[1] = 255, c[2] = 0;
            } else if (x >= 50) {
                c[0] = flat.r8(), c[1] = flat.g8(), c[2] = flat.b8();
            } else {
                // The gradient has 40 columns of 32 different colours, 1280 in all, so a palette
                // of 256 has to merge some. Its green reaches at most 31 * 7 = 217, so no gradient
                // pixel is key green by accident.
                c[0] = (uint8_t)(x * 4), c[1] = (uint8_t)(y * 7), c[2] = (uint8_t)(255 - x * 3);
            }
        }
    Indexed q;
    std::string error;
    // The flat colour is handed over as one to keep, which is why it can be compared byte for byte
    // below while the gradient may shift.
    ASSERT_TRUE(Quantise(p, {flat}, q, error)) << error;
    EXPECT_EQ(q.palette[0][0], 0);
    EXPECT_EQ(q.palette[0][1], 255);
    EXPECT_EQ(q.palette[0][2], 0);
    // A second key green entry would let an ordinary index show up as transparent, so entries 1 to
    // 255 are all searched.
    for (int k = 1; k < 256; ++k)
        EXPECT_FALSE(q.palette[k][0] == 0 && q.palette[k][1] == 255 && q.palette[k][2] == 0) << "second key entry " << k;
    Rgb back = Expand(q);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Holds both ways: a key pixel must get index 0, and index 0 must not be given to any
            // other pixel.
            EXPECT_EQ(q.index[y * 64 + x] == 0, p.isKey(x, y)) << x << "," << y;
            if (x >= 50) {
                EXPECT_EQ(0, std::memcmp(back.at(x, y), p.at(x, y), 3)) << "flat colour moved at " << x;
            }
        }
}

TEST(AssetBitmap, EncodedFilesDecodeToTheSamePixels) {
    // Widths 3 and 5 need row padding in both depths.
    for (int w : {3, 5, 8}) {
        Rgb p(w, 4);
        // 37 is odd, so the values repeat only after 256 steps; the largest picture has 8 * 4 * 3
        // = 96 bytes, all different. Swapped channels, rows or columns therefore show.
        for (size_t i = 0; i < p.px.size(); ++i) p.px[i] = (uint8_t)(i * 37 + 11);
        std::vector<uint8_t> bmp = EncodeBmp24(p);
        // 54 bytes of headers, then rows rounded up to a multiple of 4. Width 3 gives 9 bytes,
        // stored as 12, so 54 + 4 * 12 = 102; width 8 gives 24 and needs no padding.
        EXPECT_EQ(bmp.size(), 54u + ((w * 3 + 3) & ~3) * 4u);
        Rgb back;
        ASSERT_TRUE(DecodeBmp(bmp, back));
        EXPECT_EQ(back.px, p.px) << "24-bit, width " << w;

        Indexed q;
        q.width = w;
        q.height = 4;
        for (int i = 0; i < w * 4; ++i) q.index.push_back((uint8_t)(i % 7));
        for (int k = 0; k < 7; ++k) q.palette[k][0] = (uint8_t)(k * 30), q.palette[k][1] = (uint8_t)k, q.palette[k][2] = 9;
        bmp = EncodeBmp8(q);
        // Byte 28 of a bitmap file holds the low byte of its bits per pixel.
        EXPECT_EQ(bmp[28], 8);
        ASSERT_TRUE(DecodeBmp(bmp, back));
        // The decoder yields colours and not indexes, so the indexed picture is expanded through
        // its palette before comparing.
        EXPECT_EQ(back.px, Expand(q).px) << "8-bit, width " << w;
        // Bottom row first on disk: the first stored pixel is the last row's first.
        EXPECT_EQ(bmp[54 + 1024], q.index[(size_t)3 * w]);
    }
    // A file that is one byte short of its last row must be refused.
    std::vector<uint8_t> truncated = EncodeBmp24(Rgb(4, 4));
    truncated.resize(truncated.size() - 1);
    Rgb back;
    EXPECT_FALSE(DecodeBmp(truncated, back));
}

TEST(AssetText, Utf8BecomesGbkAndUnsupportedCharactersFail) {
    std::string gbk, error;
    // Starts with a byte-order mark and holds two Chinese characters, each of which takes two
    // bytes in GBK.
    ASSERT_TRUE(Utf8ToGbk(U(u8"\uFEFF#A \"日历\";\n"), gbk, error)) << error;
    EXPECT_EQ(gbk, "#A \"\xC8\xD5\xC0\xFA\";\n");  // the byte-order mark is dropped
    EXPECT_FALSE(Utf8ToGbk(U(u8"ok\nline two \U0001F600\n"), gbk, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // E6 97 opens a three-byte character whose last byte is missing, so the input ends inside it.
    EXPECT_FALSE(Utf8ToGbk(std::string("cut \xE6\x97"), gbk, error));
}

TEST(AssetPictures, PainterMistakesFailThePicture) {
    // These texts parse without errors; the mistakes come to light when the picture is drawn. A
    // misspelt key such as lable= is caught because the painter does not use it, and #12345
    // because it has five digits.
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"picture A 20x10 bgr24 paint=nothing", "no painter"},
        {"picture A 20x10 bgr24 paint=button lable=x", "does not use lable="},
        {"picture A 20x10 bgr24 paint=button fill=#12345", "is not a colour"},
        {"picture A 20x10 bgr24 paint=panel fill=#00FF08", "near key green"},
        {"picture A 20x10 bgr24 paint=button backdrop=B@0,0", "is not drawn before"},
        {"picture A 20x10 bgr24 paint=button icon=rocket", "unknown icon"},
    };
    for (const Case& c : cases) {
        Description d = ParseDescription(c.text, "p.pics");
        ASSERT_TRUE(d.errors.empty()) << c.text;
        Drawn out;
        std::vector<std::string> errors;
        // The map of finished pictures is empty, which is what makes the backdrop B unknown.
        EXPECT_FALSE(DrawPicture(d.pictures[0], {}, out, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
    }
}

// A button drawn over a backdrop copies the backdrop exactly where the button does not
// reach, so its corners blend with the frame and no key green is left.
TEST(AssetPictures, BackdropFillsTheCornersOfAButton) {
    Description d = ParseDescription(
        "picture Ground 40x30 bgr24 paint=panel fill=deep bg=#405070\n"
        "picture Tab_{} 24x12 bgr24 paint=button radius=5 backdrop=Ground@8,9 states=Up:normal,Over:over\n"
        "picture Beyond 24x12 bgr24 paint=button backdrop=Ground@20,20\n",
        "b.pics");
    ASSERT_TRUE(d.errors.empty());
    std::map<std::string, Rgb> drawn;
    std::vector<std::string> errors;
    Drawn g, up, over;
    ASSERT_TRUE(DrawPicture(d.pictures[0], drawn, g, errors));
    // DrawPicture looks a backdrop up by name in this map, so the ground has to be entered before
    // the tabs are drawn.
    drawn["Ground"] = g.pixels;
    ASSERT_TRUE(DrawPicture(d.pictures[1], drawn, up, errors));
    ASSERT_TRUE(DrawPicture(d.pictures[2], drawn, over, errors));
    // The backdrop offset is (8, 9), so tab pixel (0, 0) lies over ground pixel (8, 9) and the
    // opposite corner (23, 11) over (31, 20).
    EXPECT_EQ(0, std::memcmp(up.pixels.at(0, 0), g.pixels.at(8, 9), 3));
    EXPECT_EQ(0, std::memcmp(up.pixels.at(23, 11), g.pixels.at(31, 20), 3));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) EXPECT_FALSE(up.pixels.isKey(x, y));
    EXPECT_NE(up.pixels.px, over.pixels.px) << "over looks like normal";
    Drawn beyond;
    // A 24x12 picture placed at (20, 20) ends at (44, 32), outside the 40x30 ground, so it must
    // fail.
    EXPECT_FALSE(DrawPicture(d.pictures[3], drawn, beyond, errors));
    EXPECT_NE(errors.back().find("runs outside"), std::string::npos);
}

TEST(AssetSound, RecipesWriteShortCleanPcm) {
    Description d = ParseDescription(
        "sound a.wav recipe=glass_blip ms=100\n"
        "sound b.wav recipe=footsteps count=2 gap_ms=300 ms=650 rate=44100\n"
        "sound c.wav recipe=ringback ms=1000\n"
        "sound d.wav recipe=hum\n"
        "sound e.wav recipe=key_tone tempo=3\n",
        "s.sounds");
    // All five parse, but the last two must fail in synthesis; they are tried at the end.
    ASSERT_TRUE(d.errors.empty());
    struct Expect {
        int rate;
        double ms;
    } expect[] = {{22050, 100}, {44100, 650}, {22050, 1000}};
    for (int i = 0; i < 3; ++i) {
        Samples s;
        std::vector<std::string> errors;
        ASSERT_TRUE(SynthesiseSound(d.sounds[i], s, errors)) << d.sounds[i].name;
        EXPECT_EQ(s.rate, expect[i].rate);
        // The length follows from rate and time: 22050 * 100 / 1000 = 2205 samples for the first
        // sound. One sample of difference is allowed for rounding.
        EXPECT_NEAR(s.data.size(), expect[i].rate * expect[i].ms / 1000, 1);
        float peak = 0;
        for (float v : s.data) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        // Soft ends: no click at the cut.
        EXPECT_LT(std::fabs(s.data.front()), 0.01f);
        EXPECT_LT(std::fabs(s.data.back()), 0.01f);
        std::vector<uint8_t> wav = EncodeWav(s);
        // A 44-byte header, then two bytes for each sample.
        EXPECT_EQ(wav.size(), 44 + s.data.size() * 2);
        EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
    }
    // The two steps are two separate bursts with quiet between them.
    Samples steps;
    std::vector<std::string> errors;
    ASSERT_TRUE(SynthesiseSound(d.sounds[1], steps, errors));
    // Finds the loudest sample between two times. The factor 44.1 is samples per millisecond and
    // fits this sound alone, which was asked for at 44100; the end must stay within its 650 ms, as
    // steps.data is indexed without a check.
    auto level = [&](double fromMs, double toMs) {
        float m = 0;
        for (size_t i = (size_t)(fromMs * 44.1); i < (size_t)(toMs * 44.1); ++i) m = std::max(m, std::fabs(steps.data[i]));
        return m;
    };
    EXPECT_GT(level(0, 60), 0.2f);
    // The second step starts at 300 ms, so the first must have died away just before it.
    EXPECT_LT(level(250, 295), 0.05f);
    EXPECT_GT(level(300, 360), 0.15f);

    for (int i = 3; i < 5; ++i) {
        Samples s;
        errors.clear();
        EXPECT_FALSE(SynthesiseSound(d.sounds[i], s, errors)) << d.sounds[i].name;
    }
}

}  // namespace
