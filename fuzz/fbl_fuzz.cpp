// The script reader over any bytes: every reading call, in an order the bytes choose.
#include "qm_fbl.h"

#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the section label asked for; the rest is the script.
    const uint8_t pick = data[0];
    FblReader r;
    if (!r.openBytes(data + 1, (uint32_t)(size - 1))) return 0;
    static const char* const kLabels[] = {nullptr, "Main", "Start", "", "S1"};
    const char* label = kLabels[pick % 5];
    char buffer[FBL_BUFFER_SIZE];
    for (int i = 0; i < 4096; ++i) {
        const char* command = r.nextCommand(i == 0 ? label : nullptr);
        if (!command) break;
        QM_FUZZ_CHECK(std::strlen(command) < FBL_BUFFER_SIZE);
        // Arguments are taken the way the command's length suggests, to mix the readers.
        switch ((std::strlen(command) + (pick >> 3)) % 5) {
            case 0: {
                int32_t v = 0;
                while (r.readInt(&v)) {
                }
                break;
            }
            case 1:
                while (r.readString(buffer)) QM_FUZZ_CHECK(std::strlen(buffer) < FBL_BUFFER_SIZE);
                break;
            case 2:
                if (r.readArg(buffer)) QM_FUZZ_CHECK(std::strlen(buffer) < FBL_BUFFER_SIZE);
                break;
            case 3:
                if (const char* s = r.readStringField()) QM_FUZZ_CHECK(s == r.stringBuffer);
                break;
            default: r.skipLine(); break;
        }
        QM_FUZZ_CHECK(r.pos <= r.length);
    }
    // A copy reads on from the same place.
    FblReader copy(r);
    QM_FUZZ_CHECK(copy.pos == r.pos && copy.length == r.length);
    r.seekLabel("S1");
    return 0;
}
