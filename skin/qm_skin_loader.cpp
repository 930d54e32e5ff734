// Reading the skin's Index.fbl: window size, ground image, client origin, the window's
// buttons, the outline polygon and the clock.
#include "qm_skin.h"

#include "qm_context.h"
#include "qm_fbl.h"

#include <algorithm>
#include <cstring>

namespace {

void complain(const char* text) { MessageBoxA(nullptr, text, "错误", MB_OK); }

bool validSide(int32_t v) { return v >= 1 && v <= QM_SKIN_MAX_SIDE; }

bool joinPath(char* out, size_t size, const char* a, const char* b) {
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb >= size) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return true;
}

// The arguments of one statement. An argument is missing once the statement's ';' has been
// read, or when the statement ends (or the next one starts) where it should be, so that a
// short statement never swallows the one after it.
class Arguments {
public:
    explicit Arguments(FblReader& reader) : r_(reader) {}

    bool integer(int32_t* out) {
        if (ended_ || !wordFollows()) return false;
        if (!r_.readInt(out)) return false;
        if (r_.pos > 0 && r_.data[r_.pos - 1] == ';') ended_ = true;
        return true;
    }
    // A present, non-empty quoted string into a buffer of FBL_BUFFER_SIZE bytes.
    bool string(char* buffer) {
        buffer[0] = 0;
        // Without this the quote of the next statement on the same line would be taken.
        if (ended_ || !wordFollows()) return false;
        return r_.readString(buffer) && buffer[0];
    }

private:
    bool wordFollows() const {
        for (uint32_t p = r_.pos; p < r_.length; ++p) {
            char c = r_.data[p];
            if (c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t') continue;
            return c != ';' && c != '#';
        }
        return false;
    }

    FblReader& r_;
    bool ended_ = false;
};

}  // namespace

bool SkinWindow::loadSkin() {
    clear();
    QM_AppContext& app = AppContext();
    char path[MAX_PATH];
    FblReader reader;
    if (!joinPath(path, sizeof path, app.skinDir, QM_SKIN_INDEX) || !reader.openFile(path)) {
        MessageBoxA(nullptr, "加载皮肤失败！", "严重错误", MB_OK);
        app.quitRequested = 1;
        return false;
    }
    for (int i = 0; i < QM_SKIN_MAX_COMMANDS; ++i) {
        const char* command = reader.nextCommand(nullptr);
        if (!command) break;
        char name[FBL_BUFFER_SIZE];
        std::memcpy(name, command, std::strlen(command) + 1);
        runCommand(reader, name);
    }
    // A skin that never sized the grid still gets one, or nothing could be clicked.
    HitMap& map = TheHitMap();
    if (!map.hasGrid()) map.allocate(app.settings.windowWidth, app.settings.windowHeight);
    applyRegion(1, 1);
    if (app.mainWindow) {
        ShowWindow(app.mainWindow, SW_SHOWDEFAULT);
        UpdateWindow(app.mainWindow);
    }
    return true;
}

void SkinWindow::runCommand(FblReader& reader, const char* command) {
    QM_AppContext& app = AppContext();
    SystemSettings& settings = app.settings;
    Arguments args(reader);

    if (std::strcmp(command, "SizeWindow") == 0) {
        int32_t width = 0, height = 0;
        // Missing, unusable (not positive, too large) and unallocatable sizes all fail alike,
        // one box per value; the size the settings hold stays in its place.
        bool widthOk = args.integer(&width) && validSide(width);
        if (!widthOk) complain("设置窗口大小错误!");
        bool heightOk = args.integer(&height) && validSide(height);
        if (!heightOk) complain("设置窗口大小错误!");
        if (!widthOk) width = settings.windowWidth;
        if (!heightOk) height = settings.windowHeight;
        if (!validSide(width) || !validSide(height)) return;
        if (width != settings.windowWidth || height != settings.windowHeight) {
            if (app.mainWindow) SetWindowPos(app.mainWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
            settings.windowWidth = width;
            settings.windowHeight = height;
        }
        if (!TheHitMap().allocate(width, height)) complain("设置窗口大小错误!");
        return;
    }

    if (std::strcmp(command, "GroundImage") == 0) {
        char file[FBL_BUFFER_SIZE];
        auto ground = std::make_unique<QM_UiControl_GroundImage>();
        // Only a missing (or unfittable) name fails here; a picture that cannot be read is
        // the control's own affair when it is drawn.
        if (!args.string(file) || !joinPath(ground->path, sizeof ground->path, app.skinDir, file)) {
            complain("读取底图文件失败!");
            return;
        }
        add(std::move(ground));
        return;
    }

    if (std::strcmp(command, "ClientPos") == 0) {
        int32_t x = app.clientX, y = app.clientY;
        args.integer(&x);
        args.integer(&y);
        // Kept where control positions are: every layer row is computed from it.
        app.clientX = std::clamp(x, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
        app.clientY = std::clamp(y, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
        return;
    }

    if (std::strcmp(command, "AddButton") == 0) {
        char name[FBL_BUFFER_SIZE], normal[FBL_BUFFER_SIZE], over[FBL_BUFFER_SIZE], down[FBL_BUFFER_SIZE];
        int32_t x = 0, y = 0;
        auto button = std::make_unique<QM_UiControl_Button>();
        bool ok = args.string(name) && args.integer(&x) && args.integer(&y) && args.string(normal) &&
                  args.string(over) && args.string(down) && button->slots[0].setPath(app.skinDir, normal) &&
                  button->slots[1].setPath(app.skinDir, over) && button->slots[2].setPath(app.skinDir, down);
        if (!ok) {
            complain("加载按钮失败!");
            return;
        }
        button->setName(name);
        button->setPosition(x, y);
        add(std::move(button));
        return;
    }

    if (std::strcmp(command, "InsertRgnPoint") == 0) {
        int32_t x = 0, y = 0;
        if (!args.integer(&x) || !args.integer(&y)) {
            complain("加载窗口区信息失败!");
            return;
        }
        // Within what GDI coordinates hold, so that scaling cannot overflow.
        regionPoints.push_back(POINT{std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767)});
        return;
    }

    if (std::strcmp(command, "DigitalClock") == 0) {
        char timeFolder[FBL_BUFFER_SIZE], dayFolder[FBL_BUFFER_SIZE], dateFolder[FBL_BUFFER_SIZE];
        int32_t x = 0, y = 0;
        bool ok = args.string(timeFolder) && args.string(dayFolder) && args.string(dateFolder) &&
                  args.integer(&x) && args.integer(&y);
        if (ok) {
            auto c = std::make_unique<QM_UiControl_DigitalClock>();
            c->setName("DigitalClock");
            c->setPosition(x, y);
            c->setFolders(app.skinDir, timeFolder, dayFolder, dateFolder);
            clock = add(std::move(c));
        } else {
            complain("读取时钟位置失败!");
        }
        if (app.mainWindow) SetTimer(app.mainWindow, QM_CLOCK_TIMER, QM_CLOCK_PERIOD, nullptr);
        return;
    }
}
