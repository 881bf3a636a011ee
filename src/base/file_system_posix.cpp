/*
 * Implements the file classes and helpers with POSIX calls, converting between Unix times and
 * Windows FILETIME values so callers see one time format on both builds. Each failure message adds
 * the strerror text for errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/error.h"
#include "base/file_system.h"

namespace ax {
namespace {

// The Unix epoch expressed as a FILETIME, in 100 ns units.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

std::string SystemMessage() { return std::strerror(errno); }

} // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) throw Error("Cannot open file \"" + path + "\". " + SystemMessage());
}

InputFile::~InputFile() { ::close(int(handle_)); }

int64_t InputFile::Size() const {
    struct stat st {};
    if (::fstat(int(handle_), &st) != 0) throw Error("Stream read error on " + path_);
    return st.st_size;
}

size_t InputFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    if (offset < 0) return 0;
    size_t done = 0;
    while (done < out.size()) {
        // pread leaves no file position behind, so reads at different offsets do not depend on
        // each other; EINTR retries, and a return of 0 ends the loop early at end of file.
        ssize_t n = ::pread(int(handle_), out.data() + done, out.size() - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error("Stream read error on " + path_ + ". " + SystemMessage());
        if (n == 0) break;
        done += size_t(n);
    }
    return done;
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) throw Error("Cannot create file \"" + path + "\". " + SystemMessage());
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(int(handle_), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes would loop forever, so it counts as an error too.
        if (n <= 0) throw Error("Stream write error on " + path_ + ". " + SystemMessage());
        done += size_t(n);
    }
}

void OutputFile::SetLastWriteTime(uint64_t fileTime) {
    int64_t units = int64_t(fileTime) - kUnixEpochAsFileTime;
    int64_t seconds = units / 10000000;
    int64_t rest = units % 10000000;
    // Division truncates toward zero, so a time before 1970 is moved to the floor: units of -1
    // become seconds -1 and 999999900 ns.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    // UTIME_OMIT leaves the access time as it is.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(rest * 100)}};
    ::futimens(int(handle_), times); // a file system that keeps no times is not an error
}

void OutputFile::Close() {
    // Close can be called more than once; the destructor's call after an explicit one closes
    // nothing.
    if (handle_ >= 0) ::close(int(handle_));
    handle_ = -1;
}

uint64_t FileLastWriteTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error("Cannot open file \"" + path + "\". " + SystemMessage());
    return uint64_t(int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100 + kUnixEpochAsFileTime);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool PathExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string CurrentExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

} // namespace ax
