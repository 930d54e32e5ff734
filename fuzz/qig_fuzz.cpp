// .qig images: loading any bytes, and for what loads, write (plain and compressed) and load back
// to the same image.
#include "qm_image.h"

#include <cstring>

#include "fuzz_support.h"

namespace {

bool same(QM_QuilmarImage* a, QM_QuilmarImage* b) {
    if (a->kind != b->kind || a->width != b->width || a->height != b->height) return false;
    const size_t n = (size_t)a->width * a->height * a->BytesPerPixel();
    if (n && (!a->pixels || !b->pixels || std::memcmp(a->pixels, b->pixels, n) != 0)) return false;
    if (a->kind == QM_IMAGE_I8) {
        const uint8_t *pa = a->Palette(), *pb = b->Palette();
        if ((pa == nullptr) != (pb == nullptr)) return false;
        if (pa && std::memcmp(pa, pb, 768) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm_fuzz::putFile("in.qig", data, size);
    const int handle = LoadImageFile("in.qig");
    if (handle < 0) return 0;
    QM_QuilmarImage* image = ImageAt(handle);
    QM_FUZZ_CHECK(image && image->width >= 0 && image->height >= 0);  // 0 x 0 is a picture too
    for (bool compressed : {false, true}) {
        QM_FUZZ_CHECK(WriteImageFile("out.qig", image, compressed));
        const int again = LoadImageFile("out.qig");
        QM_FUZZ_CHECK(again >= 0);
        QM_FUZZ_CHECK(same(image, ImageAt(again)));
        ReleaseImage(again);
    }
    ReleaseImage(handle);
    return 0;
}
