// The converter's bitmap reader, and bitmap -> .qig -> load: the loaded picture has the
// bitmap's size and, for 24-bit pictures, its pixels.
#include "qm_converter.h"
#include "qm_image.h"

#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int tolerance = data[0] % 64;
    qm_fuzz::putFile("in.bmp", data + 1, size - 1);
    for (int bits : {24, 8}) {
        QM_Bitmap bitmap;
        if (!ReadBitmap("in.bmp", bits, bitmap)) continue;
        QM_FUZZ_CHECK(bitmap.width > 0 && bitmap.rows > 0);
        QM_FUZZ_CHECK(bitmap.pixels.size() == (size_t)bitmap.width * bitmap.rows * (bits / 8));
        for (bool compressed : {false, true}) {
            QM_ConvertResult r = bits == 24 ? ConvertBGR24("in.bmp", "out.qig", compressed)
                                            : ConvertI8("in.bmp", "out.qig", compressed, tolerance);
            QM_FUZZ_CHECK(r == QM_CONVERT_OK);
            const int handle = LoadImageFile("out.qig");
            QM_FUZZ_CHECK(handle >= 0);
            const QM_QuilmarImage* image = ImageAt(handle);
            QM_FUZZ_CHECK(image->width == bitmap.width && image->height == bitmap.rows);
            // The picture keeps the bitmap's rows, bottom first, and 24-bit pixels as they are.
            if (bits == 24)
                QM_FUZZ_CHECK(std::memcmp(image->pixels, bitmap.pixels.data(), bitmap.pixels.size()) == 0);
            ReleaseImage(handle);
        }
    }
    return 0;
}
