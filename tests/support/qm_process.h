// Child processes and a private Xvfb for tests and benchmarks that run the real programs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm_test {

// Monotonic seconds (<chrono> does not build with a GBK execution character set).
inline double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline void pause(double seconds) {
    timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (nanosleep(&t, &t) != 0) {
    }
}

// Starts argv with `env` set over our own environment; everything is built before fork so
// the child only redirects, changes folder and execs. stdout goes to outFd when >= 0.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path& cwd, const std::filesystem::path& log, int outFd = -1) {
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

// SIGTERM, then SIGKILL after two seconds; pid is 0 afterwards.
inline void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) pause(0.02);
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// Starts a private Xvfb, which reports its display number on a pipe once it accepts clients.
// False (pid 0) when it is not installed or does not start within 15 s.
inline bool startXvfb(const std::filesystem::path& log, pid_t& pid, std::string& display) {
    int p[2];
    if (pipe(p) != 0) return false;
    pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-br"}, {}, {}, log,
                p[1]);
    close(p[1]);
    std::string number;
    for (double deadline = now() + 15; now() < deadline;) {
        pollfd fd{p[0], POLLIN, 0};
        if (poll(&fd, 1, 200) <= 0) {
            if (waitpid(pid, nullptr, WNOHANG) != 0) {  // not installed, or failed: already reaped
                pid = 0;
                break;
            }
            continue;
        }
        char c;
        if (read(p[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(p[0]);
    if (number.empty()) {
        stop(pid);  // one that hangs must not outlive the run
        return false;
    }
    display = ":" + number;
    return true;
}

}  // namespace qm_test
