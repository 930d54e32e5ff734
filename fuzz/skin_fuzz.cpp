// A skin's Index.fbl: the skin window opened from any file, every complaint answered, the skin
// drawn and clicked across, then closed for the next one.
#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool pictures = [] {
        qm_fuzz::startGame("");
        qm_fuzz::writeImage("ground.qig", 64, 32, 10, 20, 30);
        qm_fuzz::writeImage("n.qig", 16, 8, 1, 2, 3);
        qm_fuzz::writeImage("o.qig", 16, 8, 4, 5, 6);
        qm_fuzz::writeImage("d.qig", 16, 8, 7, 8, 9);
        for (const char* digit : {"T\\0.qig", "T\\1.qig", "D\\0.qig", "Y\\0.qig"}) qm_fuzz::writeImage(digit, 8, 8, 9, 9, 9);
        return true;
    }();
    (void)pictures;
    std::string skin(reinterpret_cast<const char*>(data), size);
    qm_fuzz::startGame(skin);
    // Each statement may complain in a box or two; every box is answered.
    size_t statements = 1;
    for (char c : skin) statements += c == '#';
    std::string answers;
    for (size_t i = 0; i < 3 * statements && i < 20000; ++i) answers += "button 1\n";
    qw_headless::setScript(answers);
    if (qm_fuzz::openWindow()) {
        const SystemSettings& s = AppContext().settings;
        for (int i = 0; i < 6; ++i) qm_fuzz::click(i * s.windowWidth / 6 + 3, i * s.windowHeight / 6 + 3);
        TheCompositor().compose();
        TheCompositor().present(1);
    }
    qw_headless::setScript("");
    qm_fuzz::closeWindow();
    return 0;
}
