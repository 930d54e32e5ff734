// CPU the real programs burn at rest on a desktop (Xvfb, GTK driver), each case measured
// beside a bare 10 ms sleep loop over the same span: what merely waking 100 times a second
// costs on this machine (on a shared VM it is far from zero and varies), so every case is
// also printed as a ratio to that loop.
//
// Cases: the calendar page, the activity page, a scene with its line fully shown at zoom 1
// and 2, the map with the pointer over nothing, the game minimized to the tray, and Scenewick
// with nothing to do. Each runs a fresh copy of the game folder whose card holds an accepted
// agreement; pages are reached by real clicks (XTest) and the program is measured after the
// screen shows the page and 2 s to settle: utime + stime of the process, and the scheduler's
// run time of its threads (which has no 10 ms steps) against that of the loop's thread.
//
// Run by hand: game_idle [--game-dir=DIR] [--seconds=S] [--rounds=R] [--cpu=N|none]
// [--benchmark_filter=CASE]; DIR defaults to the build's game folder, each case is measured in R
// rounds (5) of S seconds (4) and the middle round counts. The program and the loop share CPU N
// (the last CPU this process may use) unless none. QM_IDLE_HOLD=SECONDS keeps each program
// running that long before measuring and prints its pid, to attach a profiler.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_process.h"
#include "qm_settings.h"

// Last: Xlib's macros (None, Bool, Status) clash with what comes before.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace fs = std::filesystem;

namespace {

std::string gGameDir = QM_GAME_DIR;
double gSeconds = 4;  // one round
int gRounds = 5;
int gCpu = -2;  // -2: the last CPU this process may use; -1: no pinning

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pins one thread (0: the caller) to one CPU.
void pinThread(pid_t tid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(tid, sizeof set, &set);
}

// Pins every thread of a process; threads it starts later inherit it from their parent.
void pinProcess(pid_t pid, int cpu) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        pinThread((pid_t)std::atoi(task.path().filename().c_str()), cpu);
}

using qm_test::now;
using qm_test::pause;
using qm_test::spawn;
using qm_test::stop;

// What one case measured, in percent of one core over the same span.
struct Figures {
    double cpu = -1;   // utime + stime of the program
    double run = -1;   // scheduler run time of the program's threads
    double bare = -1;  // scheduler run time of the bare loop beside it
    double ratio = -1, low = -1, high = -1;  // run over bare: middle, lowest and highest round
};
std::vector<std::pair<std::string, Figures>> gResults;

// A private Xvfb and a connection to it, both gone with the object.
struct Desktop {
    pid_t pid = 0;
    std::string display;
    Display* x = nullptr;

    bool start(const fs::path& log) {
        if (!qm_test::startXvfb(log, pid, display)) return false;
        x = XOpenDisplay(display.c_str());
        return x != nullptr;
    }
    ~Desktop() {
        if (x) XCloseDisplay(x);
        stop(pid);
    }
};

// The largest viewable top-level window of at least 100 x 100 (the program's main window; the
// driver's helper windows are tiny or unmapped), with its place on the screen.
bool mainWindow(Display* x, XWindowAttributes* out) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.width >= 100 &&
            a.height >= 100 && (!found || a.width * a.height > out->width * out->height)) {
            *out = a;
            found = true;
        }
    }
    if (children) XFree(children);
    return found;
}

// Waits up to `seconds` for `done`, looking every 50 ms.
bool waitFor(const std::function<bool()>& done, double seconds) {
    for (double deadline = now() + seconds; now() < deadline; pause(0.05))
        if (done()) return true;
    return done();
}

// The screen's pixels in a rectangle, to see when a click has shown its page.
std::vector<unsigned long> grab(Display* x, int left, int top, int w, int h) {
    std::vector<unsigned long> px;
    XImage* img = XGetImage(x, DefaultRootWindow(x), left, top, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!img) return px;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) px.push_back(XGetPixel(img, xx, yy));
    XDestroyImage(img);
    return px;
}

void pointerTo(Display* x, int sx, int sy) {
    XTestFakeMotionEvent(x, -1, sx, sy, CurrentTime);
    XSync(x, False);
}

void clickAt(Display* x, int sx, int sy) {
    pointerTo(x, sx, sy);
    pause(0.1);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    pause(0.05);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

// Run time of every thread of a process as the scheduler counts it, in seconds (what
// utime + stime are made from, to the nanosecond); negative when it is gone or the
// kernel keeps no such count.
double runSeconds(pid_t pid) {
    std::error_code ec;
    double total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += double(ns) / 1e9, any = true;
    }
    return any ? total : -1;
}

// Run time of the calling thread as the scheduler counts it, in seconds; negative when unknown.
double threadRunSeconds() {
    std::ifstream in("/proc/thread-self/schedstat");
    unsigned long long ns = 0;
    return in >> ns ? double(ns) / 1e9 : -1;
}

// utime + stime of a process, in seconds; negative when it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    size_t close = all.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

enum class Case { Calendar, Activity, SceneZoom1, SceneZoom2, MapPointerAway, MinimizedToTray, ScenewickIdle };

// Frame positions in the default skin (client area from row 28): page buttons along the top,
// the minimize button, and a spot of the map away from every place.
struct FramePoint {
    int x, y;
};
constexpr FramePoint kActiveButton{184, 14}, kMapButton{270, 14}, kMinimizeButton{496, 15}, kMapNothing{30, 60};

// A one-line scene: the line is fully shown a few seconds after the start, and then only the
// page-note marker blinks.
constexpr char kSceneBook[] =
    "&START;\r\n#FblSetGround \"Park_01_Day.qig\";\r\n#FblSetSpeekerName \"Witch\";\r\n"
    "#FblSetRole 2, \"Witch\";\r\n#FblShowRole 2;\r\n#FblRoleSaid 2, \"你好，公园。今天天气很好。\";\r\n"
    "#FblPause;\r\n#End";

bool writeZoom(const fs::path& game, int zoom) {
    bool ok = false;
    qm_test::inFolder(game, [&] {
        QM_MemoryCard* card = MemoryCard();
        SystemSettings s;
        if (!card || !loadSettings(card, s)) return;
        s.zoom = zoom;
        ok = saveSettings(card, s);
    });
    return ok;
}

void GameIdle(benchmark::State& state, Case which, const char* name) {
    std::random_device rd;
    fs::path work = fs::temp_directory_path() / ("qm_idle_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(work);
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{work};

    Desktop desk;
    if (!desk.start(work / "xvfb.log")) {
        state.SkipWithError("Xvfb cannot be started (is it installed?)");
        return;
    }
    std::string why;
    fs::path game = work / "game";
    if (!qm_test::prepareAcceptedGame(gGameDir, game, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // No hourly scene may take the screen away from the page measured.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(game / "Data" / "Game" / "Books", ec))
        if (e.path().extension() == ".idx") fs::remove(e.path(), ec);
    const bool scene = which == Case::SceneZoom1 || which == Case::SceneZoom2;
    if (scene) std::ofstream(game / "Data" / "Game" / "Books" / "Start.book", std::ios::binary) << kSceneBook;
    const int zoom = which == Case::SceneZoom2 ? 2 : 1;
    if (zoom == 2 && !writeZoom(game, 2)) {
        state.SkipWithError("cannot set zoom 2 on the card");
        return;
    }

    const bool tool = which == Case::ScenewickIdle;
    pid_t pid = spawn({(game / (tool ? "Scenewick" : "Quintalis")).string()},
                      {"DISPLAY=" + desk.display, "QUILMAR_DRIVER=gtk", "NO_AT_BRIDGE=1"}, game, work / "run.log");
    Display* x = desk.x;
    XWindowAttributes win{};
    auto alive = [&] { return waitpid(pid, nullptr, WNOHANG) == 0; };
    if (!waitFor([&] { return !alive() || mainWindow(x, &win); }, 20) || !alive()) {
        stop(pid);
        std::ifstream log(work / "run.log");
        std::fprintf(stderr, "%s", std::string((std::istreambuf_iterator<char>(log)), {}).c_str());
        state.SkipWithError("the window did not appear");
        return;
    }
    pause(1);
    mainWindow(x, &win);  // where it settled
    auto screen = [&](FramePoint p) { return FramePoint{win.x + p.x * zoom, win.y + p.y * zoom}; };
    // Clicks a frame point and waits until the client area shows something else.
    auto toPage = [&](FramePoint button) {
        const int cy = 28 * zoom, cw = std::min(win.width, 480 * zoom), ch = std::min(win.height - cy, 272 * zoom);
        const auto before = grab(x, win.x, win.y + cy, cw, ch);
        const FramePoint b = screen(button);
        clickAt(x, b.x, b.y);
        return waitFor([&] { return grab(x, win.x, win.y + cy, cw, ch) != before; }, 10);
    };
    bool reached = true;
    switch (which) {
        case Case::Activity: reached = toPage(kActiveButton); break;
        case Case::MapPointerAway:
            reached = toPage(kMapButton);
            if (reached) pointerTo(x, screen(kMapNothing).x, screen(kMapNothing).y);
            break;
        case Case::MinimizedToTray: {
            const FramePoint b = screen(kMinimizeButton);
            clickAt(x, b.x, b.y);
            XWindowAttributes a;
            reached = waitFor([&] { return !mainWindow(x, &a); }, 10);
            break;
        }
        default: break;
    }
    if (!reached) {
        stop(pid);
        state.SkipWithError("the click did not show its page");
        return;
    }
    // A page change wipes in over several passes; a scene types its line first.
    pause(scene ? 5 : 2);
    if (const char* hold = std::getenv("QM_IDLE_HOLD")) {
        std::fprintf(stderr, "pid %d\n", (int)pid);
        pause(std::atof(hold));
    }

    // On a shared VM one vCPU wakes cheaper than another, and that drifts: the program and the
    // loop share one CPU, and the span is cut into rounds whose middle ratio is the figure.
    if (gCpu >= 0) pinProcess(pid, gCpu);
    Figures f;
    for (auto _ : state) {
        std::vector<double> ratios, cpus, runs, bares;
        for (int round = 0; round < gRounds; ++round) {
            double cpu0 = cpuSeconds(pid), run0 = runSeconds(pid);
            double t0 = now();
            double bareSeconds = -1;
            std::thread bare([&] {
                if (gCpu >= 0) pinThread(0, gCpu);
                double start = threadRunSeconds();
                while (now() - t0 < gSeconds) {
                    struct timespec d{0, 10000000};
                    nanosleep(&d, nullptr);
                }
                double end = threadRunSeconds();
                if (start >= 0 && end >= start) bareSeconds = end - start;
            });
            pause(gSeconds);
            double cpu1 = cpuSeconds(pid), run1 = runSeconds(pid);
            double wall = now() - t0;
            bare.join();
            if (cpu0 < 0 || cpu1 < 0 || !alive()) break;
            cpus.push_back(100.0 * (cpu1 - cpu0) / wall);
            if (run0 >= 0 && run1 >= run0) runs.push_back(100.0 * (run1 - run0) / wall);
            if (bareSeconds >= 0) bares.push_back(100.0 * bareSeconds / wall);
            if (!runs.empty() && bares.size() == runs.size() && bares.back() > 0)
                ratios.push_back(runs.back() / bares.back());
        }
        state.SetIterationTime(gSeconds * gRounds);
        if ((int)cpus.size() < gRounds) {
            state.SkipWithError("the program ended while it was measured");
            break;
        }
        f.cpu = median(cpus);
        if (!runs.empty()) f.run = median(runs);
        if (!bares.empty()) f.bare = median(bares);
        if (!ratios.empty()) {
            f.ratio = median(ratios);
            f.low = *std::min_element(ratios.begin(), ratios.end());
            f.high = *std::max_element(ratios.begin(), ratios.end());
        }
    }
    stop(pid);
    if (f.cpu < 0) return;
    state.counters["cpu_percent"] = f.cpu;
    if (f.run >= 0) state.counters["run_time_percent"] = f.run;
    if (f.bare >= 0) state.counters["bare_loop_percent"] = f.bare;
    if (f.ratio >= 0) state.counters["ratio_to_loop"] = f.ratio;
    gResults.emplace_back(name, f);
}

#define QM_IDLE_CASE(name)                                                                         \
    BENCHMARK_CAPTURE(GameIdle, name, Case::name, #name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
QM_IDLE_CASE(Calendar);
QM_IDLE_CASE(Activity);
QM_IDLE_CASE(SceneZoom1);
QM_IDLE_CASE(SceneZoom2);
QM_IDLE_CASE(MapPointerAway);
QM_IDLE_CASE(MinimizedToTray);
QM_IDLE_CASE(ScenewickIdle);

}  // namespace

int main(int argc, char** argv) {
    const std::string dirOption = "--game-dir=", secondsOption = "--seconds=", roundsOption = "--rounds=",
                      cpuOption = "--cpu=";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (i > 0 && a.rfind(dirOption, 0) == 0)
            gGameDir = a.substr(dirOption.size());
        else if (i > 0 && a.rfind(secondsOption, 0) == 0)
            gSeconds = std::max(1.0, std::atof(a.c_str() + secondsOption.size()));
        else if (i > 0 && a.rfind(roundsOption, 0) == 0)
            gRounds = std::max(1, std::atoi(a.c_str() + roundsOption.size()));
        else if (i > 0 && a.rfind(cpuOption, 0) == 0)
            gCpu = a == cpuOption + "none" ? -1 : std::max(0, std::atoi(a.c_str() + cpuOption.size()));
        else
            rest.push_back(argv[i]);
    }
    if (gCpu == -2) {
        cpu_set_t mine;
        gCpu = -1;
        if (sched_getaffinity(0, sizeof mine, &mine) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &mine)) gCpu = c;
    }
    int n = (int)rest.size();
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gResults.empty()) return 1;
    std::printf("\n%-20s %8s %8s %8s %8s %13s\n", "at rest", "cpu %", "run %", "loop %", "x loop", "rounds");
    for (const auto& [name, f] : gResults) {
        std::printf("%-20s %8.3f %8.3f %8.3f", name.c_str(), f.cpu, f.run, f.bare);
        if (f.ratio >= 0)
            std::printf(" %8.2f %6.2f-%-6.2f\n", f.ratio, f.low, f.high);
        else
            std::printf(" %8s\n", "-");
    }
    std::printf("(percent of one core, middle of %d rounds of %g s%s; x loop = the program's run time over the bare "
                "10 ms loop's beside it, and its lowest and highest round)\n",
                gRounds, gSeconds, gCpu >= 0 ? (", both on CPU " + std::to_string(gCpu)).c_str() : "");
    return 0;
}
