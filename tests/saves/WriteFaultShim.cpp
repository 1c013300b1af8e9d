/*
 * Fails chosen file-system calls that touch files in one folder, and passes every other call to
 * the next definition found through dlsym(RTLD_NEXT). Each shim hands FailsHere its step kind and
 * either a path or a descriptor, which is resolved through /proc/self/fd. Relative paths are made
 * whole against the given directory descriptor or the working folder. All shims share one
 * mutex-guarded arming state. FailNthStep sets that state before the code under test runs, and
 * StopFailing clears it afterwards and reports whether the failure happened.
 */
#include "WriteFaultShim.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace nvtest {
namespace {

// Plain storage: the C library's calls come in after static destructors too.
std::mutex gMutex;
// FailNthStep copies the folder with snprintf, so a folder longer than the buffer is cut short.
char gFolder[PATH_MAX]; // empty: nothing fails
WriteStep gStep = WriteStep::Write;
// gNth is counted from one and gSeen counts only matching calls since arming: with nth 2, the
// first matching write passes with gSeen at 1 and the second fails.
int gNth = 0, gSeen = 0;
// gFailed lets a non-persistent arming fail just once, and gPersistent turns every later matching
// call into a failure too.
bool gFailed = false, gPersistent = false;

// The folder must be followed by '/', so a folder "/tmp/a" matches neither "/tmp/ab/x" nor itself;
// a null path or an empty folder gives false.
bool Inside(const char* path)
{
    const size_t n = std::strlen(gFolder);
    return path && n && std::strncmp(path, gFolder, n) == 0 && path[n] == '/';
}

std::string PathOf(int fd)
{
    char path[PATH_MAX + 1];
    // readlink does not add a terminator, so its returned length bounds the string; on failure the
    // empty result never matches the folder.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, PATH_MAX);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// A path as the folder test sees it: one relative to a folder descriptor
// (or the working folder) made whole.
std::string Whole(int dirFd, const char* path)
{
    // Absolute paths come back as they are, and a null path becomes an empty string.
    if (!path || path[0] == '/') return path ? path : "";
    // If the directory descriptor cannot be resolved, the result is "/" followed by the path.
    if (dirFd != AT_FDCWD) return PathOf(dirFd) + "/" + path;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : std::string(path);
}

// A new file: an open that may create one where none is yet.
bool Creates(int dirFd, const char* path, int flags)
{
    // O_TMPFILE shares bits with O_DIRECTORY, so all of its bits must be set for the flag to
    // count.
    if ((flags & O_TMPFILE) == O_TMPFILE) return true;
    // With O_CREAT an existing file is merely opened; only a path that does not exist yet before
    // the real open counts as a creation.
    return (flags & O_CREAT) && ::access(Whole(dirFd, path).c_str(), F_OK) != 0;
}

} // namespace

const char* StepName(WriteStep step)
{
    switch (step) {
    case WriteStep::Write: return "write";
    case WriteStep::Flush: return "flush";
    case WriteStep::Rename: return "rename";
    case WriteStep::Create: return "create";
    case WriteStep::Mode: return "mode";
    case WriteStep::Link: return "link";
    }
    return "";
}

int FailedStepErrno(WriteStep step)
{
    switch (step) {
    case WriteStep::Flush: return EIO;
    case WriteStep::Rename: return EACCES;
    case WriteStep::Mode: return EPERM;
    // Write, Create and Link all land here.
    default: return ENOSPC;
    }
}

// True, with errno set, when this step is the one to fail.
bool FailsHere(WriteStep step, int fd, const char* path)
{
    std::lock_guard lock(gMutex);
    // Disarmed, a different step kind, or a single failure already spent.
    if (!gFolder[0] || step != gStep || (gFailed && !gPersistent)) return false;
    // Path-based shims pass their path; descriptor-based ones pass nullptr and their descriptor is
    // resolved instead.
    if (!Inside(path ? path : PathOf(fd).c_str())) return false;
    // Once a persistent arming has failed, every later match fails while gSeen keeps counting:
    // with nth 3, calls 1 and 2 pass and calls 3 onwards fail.
    if (++gSeen != gNth && !(gFailed && gPersistent)) return false;
    gFailed = true;
    // errno is set before the shim returns -1, so the caller sees an ordinary library failure.
    errno = FailedStepErrno(step);
    return true;
}

void FailNthStep(const std::string& folder, WriteStep step, int nth, bool persistent)
{
    std::lock_guard lock(gMutex);
    std::snprintf(gFolder, sizeof gFolder, "%s", folder.c_str());
    // Each arming restarts the count and clears the earlier failure.
    gStep = step, gNth = nth, gSeen = 0, gFailed = false, gPersistent = persistent;
}

bool StopFailing()
{
    std::lock_guard lock(gMutex);
    // An empty folder disarms FailsHere, and gFailed is kept so that it can be returned.
    gFolder[0] = 0;
    return gFailed;
}

} // namespace nvtest

// Each call as the C library's, but for the one step that is to fail.
#define NV_SHIM(ret, name, step, fd, path, params, args)                                                        \
    extern "C" ret name params                                                                                 \
    {                                                                                                          \
        static auto real = reinterpret_cast<ret(*) params>(::dlsym(RTLD_NEXT, #name));                          \
        return nvtest::FailsHere(nvtest::WriteStep::step, fd, path) ? ret(-1) : real args;                     \
    }
// Each shim resolves the real function once into a function-local static. Rename and link are
// judged by their destination, and the at-variants make that destination whole first.
NV_SHIM(ssize_t, write, Write, fd, nullptr, (int fd, const void* b, size_t n), (fd, b, n))
NV_SHIM(ssize_t, pwrite, Write, fd, nullptr, (int fd, const void* b, size_t n, off_t at), (fd, b, n, at))
NV_SHIM(ssize_t, pwrite64, Write, fd, nullptr, (int fd, const void* b, size_t n, off64_t at), (fd, b, n, at))
NV_SHIM(int, fsync, Flush, fd, nullptr, (int fd), (fd))
NV_SHIM(int, fdatasync, Flush, fd, nullptr, (int fd), (fd))
NV_SHIM(int, rename, Rename, -1, to, (const char* from, const char* to), (from, to))
NV_SHIM(int, renameat, Rename, -1, nvtest::Whole(newDir, to).c_str(),
        (int oldDir, const char* from, int newDir, const char* to), (oldDir, from, newDir, to))
NV_SHIM(int, fchmod, Mode, fd, nullptr, (int fd, mode_t mode), (fd, mode))
NV_SHIM(int, chmod, Mode, -1, path, (const char* path, mode_t mode), (path, mode))
NV_SHIM(int, fchmodat, Mode, -1, nvtest::Whole(dir, path).c_str(), (int dir, const char* path, mode_t mode, int flags),
        (dir, path, mode, flags))
NV_SHIM(int, link, Link, -1, to, (const char* from, const char* to), (from, to))
NV_SHIM(int, linkat, Link, -1, nvtest::Whole(newDir, to).c_str(),
        (int oldDir, const char* from, int newDir, const char* to, int flags), (oldDir, from, newDir, to, flags))
// The temporary files the C library makes open their name inside itself:
// their makers are failed instead.
NV_SHIM(int, mkstemp, Create, -1, name, (char* name), (name))
NV_SHIM(int, mkostemp, Create, -1, name, (char* name, int flags), (name, flags))
NV_SHIM(int, mkstemps, Create, -1, name, (char* name, int suffix), (name, suffix))
NV_SHIM(int, mkostemps, Create, -1, name, (char* name, int suffix, int flags), (name, suffix, flags))

// Opens that create a file: the mode argument is there only when they may.
namespace {

template <typename Real, typename... Dir>
int OpenShim(Real real, int dirFd, const char* path, int flags, va_list args, Dir... dir)
{
    mode_t mode = 0;
    // The mode argument is read only when the flags say the caller passed one; otherwise 0 is
    // forwarded.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        mode = va_arg(args, mode_t);
        // Creates runs before the real open, so it sees whether the file existed beforehand.
        if (nvtest::Creates(dirFd, path, flags) &&
            nvtest::FailsHere(nvtest::WriteStep::Create, -1, nvtest::Whole(dirFd, path).c_str()))
            return -1;
    }
    return real(dir..., path, flags, mode);
}

} // namespace

// Relative paths are resolved against the working folder through AT_FDCWD.
#define NV_OPEN_SHIM(name)                                                                                     \
    extern "C" int name(const char* path, int flags, ...)                                                      \
    {                                                                                                          \
        static auto real = reinterpret_cast<int (*)(const char*, int, ...)>(::dlsym(RTLD_NEXT, #name));        \
        va_list args;                                                                                          \
        va_start(args, flags);                                                                                 \
        const int fd = OpenShim(real, AT_FDCWD, path, flags, args);                                            \
        va_end(args);                                                                                          \
        return fd;                                                                                             \
    }
// The directory descriptor is used both to resolve the path and as the first forwarded argument.
#define NV_OPENAT_SHIM(name)                                                                                   \
    extern "C" int name(int dir, const char* path, int flags, ...)                                             \
    {                                                                                                          \
        static auto real = reinterpret_cast<int (*)(int, const char*, int, ...)>(::dlsym(RTLD_NEXT, #name));   \
        va_list args;                                                                                          \
        va_start(args, flags);                                                                                 \
        const int fd = OpenShim(real, dir, path, flags, args, dir);                                            \
        va_end(args);                                                                                          \
        return fd;                                                                                             \
    }
NV_OPEN_SHIM(open)
NV_OPEN_SHIM(open64)
NV_OPENAT_SHIM(openat)
NV_OPENAT_SHIM(openat64)
