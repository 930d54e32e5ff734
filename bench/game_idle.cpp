// CPU the real game burns while it idles on the calendar page of a desktop (Xvfb, GTK
// driver): utime + stime of the process over 10 s of wall time, after 2 s to settle;
// also the scheduler's run time of its threads over the same span, which has no 10 ms steps.
// Beside it a bare 10 ms sleep loop runs for the same 10 s: what merely waking 100 times a
// second costs on this machine (on a shared VM it is far from zero and varies).
// Run by hand: game_idle [--game-dir=DIR]; DIR defaults to the build's game folder.
// QM_IDLE_HOLD=SECONDS keeps the game running that long before measuring and prints its pid,
// to attach a profiler.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qm_game_card.h"
#include "qm_process.h"

// Last: Xlib's macros (None, Bool, Status) clash with what comes before.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

std::string gGameDir = QM_GAME_DIR;
double gIdlePercent = -1;
double gRunPercent = -1;  // the same from the scheduler's run time, without the 10 ms steps
double gBarePercent = -1; // a bare 10 ms sleep loop over the same span

constexpr double kGoalPercent = 0.5;

using qm_test::now;
using qm_test::pause;
using qm_test::spawn;
using qm_test::stop;

// A private Xvfb, stopped when it goes out of scope.
struct Xvfb {
    pid_t pid = 0;
    std::string display;

    bool start(const fs::path& log) { return qm_test::startXvfb(log, pid, display); }
    ~Xvfb() { stop(pid); }
};

// Whether a top-level window of at least 100 x 100 is on screen: with the agreement already
// accepted the only one is the game's (the driver's helper windows are tiny or unmapped).
bool gameWindowShown(Display* x) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        found = XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.width >= 100 &&
                a.height >= 100;
    }
    if (children) XFree(children);
    return found;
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

void GameIdle(benchmark::State& state) {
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

    Xvfb xvfb;
    if (!xvfb.start(work / "xvfb.log")) {
        state.SkipWithError("Xvfb cannot be started (is it installed?)");
        return;
    }
    std::string why;
    fs::path game = work / "game";
    if (!qm_test::prepareAcceptedGame(gGameDir, game, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    Display* x = XOpenDisplay(xvfb.display.c_str());
    if (!x) {
        state.SkipWithError("cannot connect to Xvfb");
        return;
    }
    pid_t pid = spawn({(game / "Quintalis").string()},
                      {"DISPLAY=" + xvfb.display, "QUILMAR_DRIVER=gtk", "NO_AT_BRIDGE=1"}, game, work / "game.log");
    bool shown = false;
    double deadline = now() + 20;
    while (!shown && now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
        shown = gameWindowShown(x);
        if (!shown) pause(0.05);
    }
    XCloseDisplay(x);
    if (!shown) {
        stop(pid);
        std::ifstream log(work / "game.log");
        std::fprintf(stderr, "%s", std::string((std::istreambuf_iterator<char>(log)), {}).c_str());
        state.SkipWithError("the game window did not appear");
        return;
    }
    pause(2);
    if (const char* hold = std::getenv("QM_IDLE_HOLD")) {
        std::fprintf(stderr, "game pid %d\n", (int)pid);
        pause(std::atof(hold));
    }

    for (auto _ : state) {
        double cpu0 = cpuSeconds(pid), run0 = runSeconds(pid);
        double t0 = now();
        double bareSeconds = -1;
        std::thread bare([&] {
            double start = threadRunSeconds();
            while (now() - t0 < 10) {
                struct timespec d{0, 10000000};
                nanosleep(&d, nullptr);
            }
            double end = threadRunSeconds();
            if (start >= 0 && end >= start) bareSeconds = end - start;
        });
        pause(10);
        double cpu1 = cpuSeconds(pid), run1 = runSeconds(pid);
        double wall = now() - t0;
        bare.join();
        if (bareSeconds >= 0) gBarePercent = 100.0 * bareSeconds / wall;
        state.SetIterationTime(wall);
        if (cpu0 < 0 || cpu1 < 0) {
            state.SkipWithError("the game ended while it was measured");
            break;
        }
        gIdlePercent = 100.0 * (cpu1 - cpu0) / wall;
        if (run0 >= 0 && run1 >= run0) gRunPercent = 100.0 * (run1 - run0) / wall;
    }
    stop(pid);
    if (gIdlePercent >= 0) {
        state.counters["idle_cpu_percent"] = gIdlePercent;
        if (gRunPercent >= 0) state.counters["run_time_percent"] = gRunPercent;
        if (gBarePercent >= 0) state.counters["bare_sleep_loop_percent"] = gBarePercent;
        state.counters["goal_percent"] = kGoalPercent;
    }
}
BENCHMARK(GameIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string option = "--game-dir=";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]).rfind(option, 0) == 0)
            gGameDir = argv[i] + option.size();
        else
            rest.push_back(argv[i]);
    }
    int n = (int)rest.size();
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gIdlePercent < 0) return 1;
    std::printf("idle CPU: %.2f %% of one core (goal <= %.1f %%)\n", gIdlePercent, kGoalPercent);
    if (gRunPercent >= 0) std::printf("scheduler run time: %.3f %% of one core\n", gRunPercent);
    if (gBarePercent >= 0) std::printf("bare 10 ms sleep loop beside it: %.3f %% of one core\n", gBarePercent);
    return 0;
}
