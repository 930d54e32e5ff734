// Regions: polygon rasterisation (the skin's cut-corner outline, a self-crossing star),
// rectangle rules, combination and offsets.
#include "gdi_fixture.h"
#include "qw_seams.h"

namespace {

// A pixel and whether it should lie in the region under test.
struct Probe {
    int x, y;
    bool inside;
};

// A pixel belongs to the region when its centre lies inside the outline. The top left cut runs
// along x + y = 8: pixel (3, 3) has its centre at (3.5, 3.5), sum 7, and is outside, while (4, 4)
// has the sum 9 and is inside.
TEST(PolygonRegion, CutCornerOutlineOfTheSkin) {
    // 480x272 with 8-pixel diagonal corners, as the default skin's outline.
    const POINT pts[8] = {{8, 0}, {472, 0}, {480, 8}, {480, 264}, {472, 272}, {8, 272}, {0, 264}, {0, 8}};
    HRGN r = CreatePolygonRgn(pts, 8, WINDING);
    ASSERT_NE(r, nullptr);
    const Probe probes[] = {
        {0, 0, false},     {479, 0, false},   {0, 271, false},  {479, 271, false},  // cut corners
        {3, 3, false},     {4, 4, true},      {240, 136, true},                     // along the diagonal
        {476, 3, false},   {474, 3, true},    {2, 268, false},  {5, 267, true},
        {8, 0, true},      {471, 0, true},    {0, 136, true},   {479, 136, true},   // edges inside
        {480, 136, false}, {240, 272, false}, {240, 271, true}, {-1, 136, false},   // right/bottom excluded
    };
    // PtInRegion returns a BOOL, so it is compared with 0 first to give a plain bool that can be
    // matched with the expected one.
    for (const auto& p : probes) EXPECT_EQ(PtInRegion(r, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
    RECT box{};
    // Cut corners need more than one rectangle, hence COMPLEXREGION. The bounding box still spans
    // the full 480x272, because each side of the outline reaches its edge.
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 480);
    EXPECT_EQ(box.bottom, 272);

    // Doubled for zoom 2: the same shape at twice the size.
    POINT twice[8];
    // Doubling moves the top left cut to x + y = 16. Pixel (7, 7) has the centre sum 15 and stays
    // outside; (9, 9) has 19 and is inside. The right edge becomes 960, which is itself excluded.
    for (int i = 0; i < 8; i++) twice[i] = {pts[i].x * 2, pts[i].y * 2};
    HRGN z = CreatePolygonRgn(twice, 8, WINDING);
    EXPECT_FALSE(PtInRegion(z, 7, 7));
    EXPECT_TRUE(PtInRegion(z, 9, 9));
    EXPECT_TRUE(PtInRegion(z, 959, 272));
    EXPECT_FALSE(PtInRegion(z, 960, 272));
    DeleteObject(r);
    DeleteObject(z);
}

// An outline that does not cross itself encloses the same pixels under both fill modes. The
// polygon must also leave out its right and bottom edges as CreateRectRgn does, or EqualRgn would
// fail.
TEST(PolygonRegion, RectangleEqualsCreateRectRgn) {
    const POINT pts[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    for (int mode : {ALTERNATE, WINDING}) {
        HRGN p = CreatePolygonRgn(pts, 4, mode);
        HRGN q = CreateRectRgn(10, 10, 20, 20);
        EXPECT_TRUE(EqualRgn(p, q)) << mode;
        RECT box{};
        EXPECT_EQ(GetRgnBox(p, &box), SIMPLEREGION);
        EXPECT_EQ(box.right, 20);
        DeleteObject(p);
        DeleteObject(q);
    }
}

// A ray from the centre crosses two edges running the same way round. ALTERNATE sees an even count
// and leaves the centre out; WINDING sums the directions to a non-zero value and fills it. The
// tips are enclosed once, so both modes fill them.
TEST(PolygonRegion, SelfCrossingStarFillsItsCentreOnlyWhenWinding) {
    // Five-pointed star drawn in one stroke: the pentagon in the middle is wound twice.
    const POINT star[5] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
    HRGN wind = CreatePolygonRgn(star, 5, WINDING);
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
    const struct {
        int x, y;
        bool winding, alternate;
    } probes[] = {
        {50, 50, true, false},  // centre pentagon
        {50, 10, true, true},   // top point
        {10, 36, true, true},   // left point
        {50, 95, false, false}, // between the two lower points
        {0, 0, false, false},
    };
    for (const auto& p : probes) {
        EXPECT_EQ(PtInRegion(wind, p.x, p.y) != 0, p.winding) << "winding " << p.x << "," << p.y;
        EXPECT_EQ(PtInRegion(alt, p.x, p.y) != 0, p.alternate) << "alternate " << p.x << "," << p.y;
    }
    DeleteObject(wind);
    DeleteObject(alt);
}

// Two points enclose no area, which gives a valid but empty region that still has to be deleted. A
// bad fill mode or a null point array gives no region at all.
TEST(PolygonRegion, DegenerateInputs) {
    const POINT two[2] = {{0, 0}, {10, 10}};
    HRGN r = CreatePolygonRgn(two, 2, WINDING);
    ASSERT_NE(r, nullptr);
    // The box starts with ones so that the zero checked below must have been written by GetRgnBox.
    RECT box{1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    DeleteObject(r);
    EXPECT_EQ(CreatePolygonRgn(two, 2, 3), nullptr);  // no such fill mode
    EXPECT_EQ(CreatePolygonRgn(nullptr, 4, WINDING), nullptr);
}

// The squares cover 0 to 10 and 5 to 15 on both axes and overlap from 5 to 10. Pixel (12, 2) is
// inside the bounding box of the union but in neither square. RGN_COPY takes the first source and
// ignores the second.
TEST(CombineRgn, ModesOnTwoOverlappingSquares) {
    struct Case {
        int mode;
        int type;
        Probe probes[4];
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {{7, 7, true}, {2, 2, false}, {12, 12, false}, {9, 9, true}}},
        {RGN_OR, COMPLEXREGION, {{2, 2, true}, {12, 12, true}, {12, 2, false}, {7, 7, true}}},
        {RGN_XOR, COMPLEXREGION, {{2, 2, true}, {12, 12, true}, {7, 7, false}, {12, 2, false}}},
        {RGN_DIFF, COMPLEXREGION, {{2, 2, true}, {7, 7, false}, {12, 12, false}, {9, 2, true}}},
        {RGN_COPY, SIMPLEREGION, {{2, 2, true}, {7, 7, true}, {12, 12, false}, {10, 10, false}}},
    };
    for (const auto& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        // CombineRgn needs an existing destination region; its old contents are replaced, so an
        // empty one will do.
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
        for (const auto& p : c.probes) EXPECT_EQ(PtInRegion(d, p.x, p.y) != 0, p.inside) << c.mode << " " << p.x << "," << p.y;
        // The destination may be one of the sources.
        EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.type) << c.mode;
        // a now holds the result made in place, and it must match the one built in the separate
        // region d.
        EXPECT_TRUE(EqualRgn(a, d)) << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
    HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(5, 5, 6, 6), d = CreateRectRgn(0, 0, 1, 1);
    // An empty result is a success: NULLREGION is 1, while ERROR, returned for the unknown mode
    // below, is 0.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
}

TEST(Region, OffsetSwappedCornersAndRectTests) {
    HRGN r = CreateRectRgn(10, 10, 0, 0);  // corners given the wrong way round
    RECT box{};
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    // The square from 0 to 10 moves to 5 to 15 across and -5 to 5 down. Pixel (14, 4) is then its
    // last one, while x = 15 and x = 4 lie just outside.
    EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 14, 4));
    EXPECT_FALSE(PtInRegion(r, 15, 4));
    EXPECT_FALSE(PtInRegion(r, 4, 4));
    // This rectangle shares the single pixel (14, 4) with the region, and that is enough. Starting
    // at 15 it only touches the excluded right edge.
    RECT probe{14, 4, 30, 30};
    EXPECT_TRUE(RectInRegion(r, &probe));
    probe = {15, 4, 30, 30};
    EXPECT_FALSE(RectInRegion(r, &probe));
    // SetRectRgn changes the region behind the same handle, so r still needs its one DeleteObject.
    EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 0));
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    DeleteObject(r);
}

TEST(Region, FillRgnPaintsExactlyTheRegion) {
    MemCanvas c(12, 12);
    const POINT tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN r = CreatePolygonRgn(tri, 3, ALTERNATE);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    ASSERT_TRUE(FillRgn(c.dc, r, b));
    // Each canvas pixel is compared with PtInRegion in both directions, so a missing pixel fails
    // as well as a stray one.
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++)
            EXPECT_EQ(GetPixel(c.dc, x, y) == RGB(0, 0, 0), PtInRegion(r, x, y) != 0) << x << "," << y;
    // The rows hold 7, 6, 5, 4, 3, 2 and 1 pixels, 28 together. Centres with x + y = 7 lie on the
    // hypotenuse itself and are left out.
    EXPECT_EQ(inkCount(c), 28);  // centres strictly left of the hypotenuse: x + y <= 6
    DeleteObject(r);
    DeleteObject(b);
}

TEST(Region, SeamHandsOverCairoRegions) {
    HRGN r = CreateRectRgn(1, 2, 3, 4);
    // c is used only while r is alive, and the test does not destroy it.
    cairo_region_t* c = qw_region_get(r);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(cairo_region_contains_point(c, 2, 3));
    DeleteObject(r);
    EXPECT_EQ(qw_region_get(r), nullptr);  // deleted handle

    cairo_rectangle_int_t rect{5, 5, 2, 2};
    // The test keeps no pointer to the new cairo region, so w is all it has to release. The
    // rectangle is given as position and size: 5 plus 2 ends at 7, which is excluded.
    HRGN w = qw_region_from_cairo(cairo_region_create_rectangle(&rect));
    EXPECT_TRUE(PtInRegion(w, 6, 6));
    EXPECT_FALSE(PtInRegion(w, 7, 6));
    DeleteObject(w);
}

}  // namespace
