// The ANSI code page: every A function takes GBK bytes, so the system's code page is 936.
#include "conformance.h"

QW_CASE(text, ansi_code_page_is_936_both_ways) {
    CHECK_EQ(GetACP(), 936);
    // "雾铃" in GBK (this source's literals are GBK at run time) and in UTF-16.
    const char* gbk = "雾铃";
    CHECK_EQ((unsigned char)gbk[0], 0xCE);
    WCHAR wide[8] = {};
    CHECK_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, wide, 8), 3);
    CHECK_EQ(wide[0], 0x96FE);
    CHECK_EQ(wide[1], 0x94C3);
    CHECK_EQ(wide[2], 0);
    char back[8] = {};
    CHECK_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr), 5);
    CHECK(back[0] == gbk[0] && back[1] == gbk[1] && back[2] == gbk[2] && back[3] == gbk[3] && back[4] == 0);
}
