// The handle table, last-error value and fault hook shared by every kernel object.
#include "qw_internal.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace qw {
namespace {

// Handle values are small multiples of 4 above a base, as on Windows: never 0 or -1,
// and never an fd in disguise.
constexpr uintptr_t kHandleBase = 0x1000;

// Slot i belongs to handle value 0x1000 + 4 * i, and a null slot is free for reuse. The vector
// never shrinks, so a handle keeps its slot for life. m guards every access to slots, but not the
// objects they point to.
struct Table {
    std::mutex m;
    std::vector<std::shared_ptr<KObject>> slots;
};
Table& table() {
    static Table* t = new Table;  // outlives static destructors that may still close handles
    return *t;
}

// One value per thread, so a failing call on one thread cannot overwrite the error another is
// about to read.
thread_local DWORD lastError = 0;
std::atomic<QwFileFaultHook> faultHook{nullptr};

// Reverses the formula in handleAdd: 0x1008 gives slot 2, while 0x1006 and -1 fail the
// multiple-of-4 test. There is no upper limit here; callers must compare idx with slots.size()
// under the lock.
bool slotOf(HANDLE h, size_t& idx) {
    uintptr_t v = (uintptr_t)h;
    if (v < kHandleBase || (v - kHandleBase) % 4 != 0) return false;
    idx = (v - kHandleBase) / 4;
    return true;
}

}  // namespace

FileObject::~FileObject() {
    // Runs when the last shared pointer goes, which may be later than handleRemove if another call
    // is still using the file. Descriptors not owned stay open.
    if (ownsFd && fd >= 0) ::close(fd);
}

// Takes the lowest free slot, so the value of a closed handle can soon name a new object.
HANDLE handleAdd(std::shared_ptr<KObject> obj) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.m);
    size_t i = 0;
    while (i < t.slots.size() && t.slots[i]) ++i;
    if (i == t.slots.size()) t.slots.push_back(nullptr);
    t.slots[i] = std::move(obj);
    return (HANDLE)(kHandleBase + i * 4);
}

std::shared_ptr<KObject> handleGet(HANDLE h) {
    size_t i;
    if (!slotOf(h, i)) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.m);
    // The copied pointer keeps the object alive after the lock is released, even if another thread
    // removes the handle meanwhile.
    return i < t.slots.size() ? t.slots[i] : nullptr;
}

std::shared_ptr<KObject> handleRemove(HANDLE h) {
    size_t i;
    if (!slotOf(h, i)) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.m);
    if (i >= t.slots.size()) return nullptr;
    // Moving out leaves the slot null, which marks it free. The caller gets the reference, so a
    // destructor it triggers runs after the table lock is released.
    return std::move(t.slots[i]);
}

void setError(DWORD e) { lastError = e; }

DWORD errnoToError(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    // ENOTDIR means a component above the last is not a folder, hence the path error. ENOENT does
    // not say which part is missing; callers that need to know use missingError.
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ELOOP: return ERROR_INVALID_NAME;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD missingError(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    // "/a" has its slash at 0, so the parent is "/" and not an empty string; a name without any
    // slash is looked up in ".".
    std::string parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : hostPath.substr(0, slash);
    struct stat st;
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

bool faultInjected(const char* op, const std::string& hostPath) {
    // Loaded once, so the pointer tested is the one called even if another thread changes the hook
    // in between. Without a hook the last error stays untouched.
    QwFileFaultHook hook = faultHook.load();
    if (!hook || !hook(op, hostPath.c_str())) return false;
    std::string o(op);
    setError(o == "read" ? ERROR_READ_FAULT : (o == "write" || o == "flush" || o == "setend") ? ERROR_WRITE_FAULT
                                                                                            : ERROR_GEN_FAILURE);
    return true;
}

}  // namespace qw

void qw_set_file_fault_hook(QwFileFaultHook hook) { qw::faultHook.store(hook); }

DWORD WINAPI GetLastError(void) { return qw::lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { qw::lastError = dwErrCode; }
