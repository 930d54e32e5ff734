// CPU the real game burns while it idles on the calendar page of a desktop (Xvfb, GTK
// driver): utime + stime of the process over 10 s of wall time, after 2 s to settle.
// Run by hand: game_idle [--game-dir=DIR]; DIR defaults to the build's game folder.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>

#include "qm_card.h"
#include "qm_settings.h"

// Last: Xlib's macros (None, Bool, Status) clash with what comes before.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

std::string gGameDir = QM_GAME_DIR;
double gIdlePercent = -1;

constexpr double kGoalPercent = 0.5;

// Monotonic seconds; <chrono> does not build with a GBK execution character set.
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void pause(double seconds) {
    timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (nanosleep(&t, &t) != 0) {
    }
}

// Starts argv with `env` set over our own environment; everything is built before fork so
// the child only redirects, changes folder and execs. stdout goes to outFd when >= 0.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            const fs::path& log, int outFd = -1) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (const std::string& n : env) replaced |= v.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced) vars.push_back(v);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp, args;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string dir = cwd.string();
    pid_t pid = fork();
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        if (fd >= 0) {
            dup2(fd, 2);
            dup2(outFd >= 0 ? outFd : fd, 1);
        }
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (fd >= 0) close(fd);
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) pause(0.02);
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// A private Xvfb; it reports its display number on a pipe once it accepts clients.
struct Xvfb {
    pid_t pid = 0;
    std::string display;

    bool start(const fs::path& log) {
        int p[2];
        if (pipe(p) != 0) return false;
        pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-br"}, {}, {},
                    log, p[1]);
        close(p[1]);
        std::string number;
        double deadline = now() + 15;
        while (now() < deadline) {
            pollfd fd{p[0], POLLIN, 0};
            if (poll(&fd, 1, 200) <= 0) continue;
            char c;
            if (read(p[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(p[0]);
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }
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

// A copy of the game folder whose memory card already holds an accepted agreement, so the
// game goes straight to its window and the calendar page.
bool prepareGame(const fs::path& dir, std::string& why) {
    std::error_code ec;
    fs::copy(gGameDir, dir, fs::copy_options::recursive, ec);
    if (ec) {
        why = "cannot copy " + gGameDir + ": " + ec.message();
        return false;
    }
    fs::remove(dir / "Misc" / "0.qmc", ec);
    fs::remove(dir / "Data" / "Game" / "Books" / "Start.book", ec);
    fs::create_directories(dir / "Misc", ec);
    char old[MAX_PATH];
    GetCurrentDirectoryA(sizeof old, old);
    SetCurrentDirectoryA(dir.string().c_str());
    CloseMemoryCards();
    SystemSettings s;
    s.agreementPending = 0;
    QM_MemoryCard* card = MemoryCard();
    bool ok = card && saveSettings(card, s);
    CloseMemoryCards();
    SetCurrentDirectoryA(old);
    if (!ok) why = "cannot write the memory card";
    return ok;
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
    if (!prepareGame(game, why)) {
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

    for (auto _ : state) {
        double cpu0 = cpuSeconds(pid);
        double t0 = now();
        pause(10);
        double cpu1 = cpuSeconds(pid);
        double wall = now() - t0;
        state.SetIterationTime(wall);
        if (cpu0 < 0 || cpu1 < 0) {
            state.SkipWithError("the game ended while it was measured");
            break;
        }
        gIdlePercent = 100.0 * (cpu1 - cpu0) / wall;
    }
    stop(pid);
    if (gIdlePercent >= 0) {
        state.counters["idle_cpu_percent"] = gIdlePercent;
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
    return 0;
}
