// Standard handles and the console: GBK from the program becomes UTF-8 on the host's
// terminal or pipe, and UTF-8 typed by the user becomes GBK for the program.
#include "qw_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <string.h>
#include <unistd.h>

namespace {

using qw::FileObject;

// Guards stdHandles, which GetStdHandle fills on demand; a null slot means that no handle has been
// made for that stream yet.
std::mutex stdLock;
HANDLE stdHandles[3];

// Gives the file object only when the handle is a standard stream that is still attached to a
// terminal. If output is redirected to a file or pipe, the mode calls therefore fail with
// ERROR_INVALID_HANDLE, while WriteFile on the same handle goes on working.
std::shared_ptr<FileObject> consoleOf(HANDLE h) {
    auto f = qw::handleAs<FileObject>(h);
    if (!f || f->stdIndex < 0 || !isatty(f->fd)) {
        qw::setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return f;
}

// write may take only part of the text, so the loop continues from done until all of it is out. A
// signal that interrupts the call is no failure and the same piece is tried again.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t w = write(fd, s.data() + done, s.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            qw::setError(qw::errnoToError(errno));
            return false;
        }
        done += (size_t)w;
    }
    return true;
}

}  // namespace

namespace qw {

// Joins the byte held back by the last write with the new data, converts the whole and holds back
// a new cut-off byte. For example, 中 is D6 D0 in GBK: a write ending in D6 prints nothing for it,
// and the next one starting with D0 completes it. A held byte still counts as written, so success
// reports n. On failure *written is not touched, so callers set it to 0 first.
bool consoleWrite(FileObject& f, const void* data, DWORD n, DWORD* written) {
    std::lock_guard<std::mutex> g(f.lock);
    std::string in = f.outPending;
    in.append((const char*)data, n);
    size_t keep = 0;
    std::string out = gbkToUtf8(in.data(), in.size(), nullptr, true, &keep);
    // A lead byte at the end waits for the trail byte of the next write.
    f.outPending = in.substr(in.size() - keep);
    if (!writeAll(f.fd, out)) return false;
    *written = n;
    return true;
}

// Serves the program from inQueue, which holds converted GBK, and reads from the descriptor only
// when that queue is empty. inRaw holds UTF-8 bytes that do not yet make a whole character.
// Success with *got at 0 means end of input, or that n was 0.
bool consoleRead(FileObject& f, void* data, DWORD n, DWORD* got) {
    std::lock_guard<std::mutex> g(f.lock);
    *got = 0;
    if (n == 0) return true;
    bool tty = isatty(f.fd);
    // One read may bring only part of a character, which leaves the queue empty, so the loop reads
    // on until there is something to give or the input ends.
    while (f.inQueue.empty()) {
        char buf[4096];
        ssize_t r = read(f.fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            setError(errnoToError(errno));
            return false;
        }
        if (r == 0 && f.inRaw.empty()) break;  // end of input; the next read tries again
        f.inRaw.append(buf, (size_t)r);
        size_t keep = 0;
        // At the end of input a cut-off character is given as '?' rather than kept back.
        std::string gbk = utf8ToGbk(f.inRaw.data(), f.inRaw.size(), nullptr, "?", r != 0, &keep);
        f.inRaw.erase(0, f.inRaw.size() - keep);
        // Only a terminal gets the added CR; redirected input keeps its line ends. "ab" and LF, 3
        // bytes, become 4 in the queue.
        if (tty) {
            // The console hands lines over with CR LF.
            std::string crlf;
            for (char c : gbk) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            gbk.swap(crlf);
        }
        f.inQueue += gbk;
        if (r == 0) break;
    }
    // What does not fit stays queued. With n = 3 and "ab" CR LF waiting, this call gives "ab" CR
    // and the next one gives LF.
    size_t take = f.inQueue.size() < n ? f.inQueue.size() : n;
    memcpy(data, f.inQueue.data(), take);
    f.inQueue.erase(0, take);
    *got = (DWORD)take;
    return true;
}

}  // namespace qw

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
    int idx;
    if (nStdHandle == STD_INPUT_HANDLE) idx = 0;
    else if (nStdHandle == STD_OUTPUT_HANDLE) idx = 1;
    else if (nStdHandle == STD_ERROR_HANDLE) idx = 2;
    else {
        qw::setError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> g(stdLock);
    if (!stdHandles[idx]) {
        // F_GETFD fails when the descriptor is closed. Nothing is stored in that case, so a later
        // call tests again.
        if (fcntl(idx, F_GETFD) < 0) return nullptr;  // no such stream: Windows gives NULL
        auto f = std::make_shared<FileObject>();
        f->fd = idx;
        // The descriptor belongs to the process, so the object is marked as not owning it.
        f->ownsFd = false;
        f->stdIndex = idx;
        f->canRead = idx == 0;
        f->canWrite = idx != 0;
        stdHandles[idx] = qw::handleAdd(f);
    }
    return stdHandles[idx];
}

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode) {
    auto f = consoleOf(hConsoleHandle);
    if (!f || !lpMode) return FALSE;
    // Output has no matching terminal state to read, so a fixed pair of flags is reported.
    if (f->stdIndex != 0) {
        *lpMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
        return TRUE;
    }
    struct termios t;
    if (tcgetattr(f->fd, &t) != 0) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD m = 0;
    if (t.c_lflag & ISIG) m |= ENABLE_PROCESSED_INPUT;
    if (t.c_lflag & ICANON) m |= ENABLE_LINE_INPUT;
    if (t.c_lflag & ECHO) m |= ENABLE_ECHO_INPUT;
    *lpMode = m;
    return TRUE;
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
    auto f = consoleOf(hConsoleHandle);
    if (!f) return FALSE;
    if (f->stdIndex != 0) return TRUE;  // output modes need nothing from a terminal
    struct termios t;
    if (tcgetattr(f->fd, &t) != 0) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Changes one bit in the settings just read, so that all the other terminal settings keep
    // their values.
    auto set = [&](tcflag_t bit, bool on) { t.c_lflag = on ? (t.c_lflag | bit) : (t.c_lflag & ~bit); };
    set(ISIG, dwMode & ENABLE_PROCESSED_INPUT);
    set(ICANON, dwMode & ENABLE_LINE_INPUT);
    set(ECHO, dwMode & ENABLE_ECHO_INPUT);
    // Without ICANON the terminal uses VMIN and VTIME: read returns as soon as one byte is there,
    // with no time limit.
    if (!(dwMode & ENABLE_LINE_INPUT)) {
        t.c_cc[VMIN] = 1;  // one key at a time
        t.c_cc[VTIME] = 0;
    }
    if (tcsetattr(f->fd, TCSANOW, &t) != 0) {
        qw::setError(qw::errnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI WriteConsoleA(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                          LPDWORD lpNumberOfCharsWritten, LPVOID lpReserved) {
    (void)lpReserved;
    // The count is cleared first so that every failing path reports 0. It counts GBK bytes, not
    // characters.
    if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = 0;
    auto f = consoleOf(hConsoleOutput);
    if (!f || f->stdIndex == 0) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD put = 0;
    BOOL ok = qw::consoleWrite(*f, lpBuffer, nNumberOfCharsToWrite, &put);
    if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = put;
    return ok;
}

BOOL WINAPI ReadConsoleA(HANDLE hConsoleInput, LPVOID lpBuffer, DWORD nNumberOfCharsToRead,
                         LPDWORD lpNumberOfCharsRead, LPVOID pInputControl) {
    (void)pInputControl;
    if (lpNumberOfCharsRead) *lpNumberOfCharsRead = 0;
    auto f = consoleOf(hConsoleInput);
    if (!f || f->stdIndex != 0) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD got = 0;
    BOOL ok = qw::consoleRead(*f, lpBuffer, nNumberOfCharsToRead, &got);
    if (lpNumberOfCharsRead) *lpNumberOfCharsRead = got;
    return ok;
}

BOOL WINAPI FlushConsoleInputBuffer(HANDLE hConsoleInput) {
    auto f = consoleOf(hConsoleInput);
    if (!f || f->stdIndex != 0) {
        qw::setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // consoleRead holds this lock even while it waits for input, so a flush waits for a running
    // read to end. Input can sit in three places, and all are emptied: converted text, the start
    // of a cut-off character, and the terminal's own queue.
    std::lock_guard<std::mutex> g(f->lock);
    f->inQueue.clear();
    f->inRaw.clear();
    tcflush(f->fd, TCIFLUSH);
    return TRUE;
}
