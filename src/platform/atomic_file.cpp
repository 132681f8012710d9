#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Dirty pages start their way to the disk every few MiB, so the flush at the
// end finds little left and a large file never sits dirty in memory whole.
constexpr std::uint64_t kWriteBehind = 8u << 20;
// How far behind the writing the disk may be before the writer waits.
constexpr std::uint64_t kDirtyAtMost = 64u << 20;

AtomicFile::SyncFunction g_sync = ::fsync;

}  // namespace

void AtomicFile::set_sync_for_testing(SyncFunction sync) { g_sync = sync ? sync : ::fsync; }

AtomicFile::~AtomicFile() {
    if (is_open()) discard();
}

bool AtomicFile::fail(const char* step) {
    errno_ = errno;
    error_ = std::string(step) + " " + part_ + ": " + std::strerror(errno);
    return false;
}

void AtomicFile::close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AtomicFile::open(const std::string& path, bool append) {
    if (is_open()) discard();
    path_ = path;
    part_ = path + kPartSuffix;
    error_.clear();
    errno_ = 0;
    size_ = 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(part_.c_str(), flags, 0644);
    if (fd_ < 0) return fail("cannot open");
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close_fd();
        errno = EINVAL;
        return fail("not a file:");
    }
    size_ = started_ = std::uint64_t(st.st_size);
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!is_open()) return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        p += n;
        size -= std::size_t(n);
        size_ += std::uint64_t(n);
    }
    if (size_ - started_ >= kWriteBehind) {
        // What went out a step before must be on the disk by now: the dirty
        // part stays small, so the final flush is short.
        if (started_ >= kDirtyAtMost)
            ::sync_file_range(fd_, off64_t(started_ - kDirtyAtMost), off64_t(kWriteBehind),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        ::sync_file_range(fd_, off64_t(started_), off64_t(size_ - started_), SYNC_FILE_RANGE_WRITE);
        started_ = size_;
    }
    return true;
}

bool AtomicFile::restart() {
    if (!is_open()) return false;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) return fail("cannot empty");
    size_ = started_ = 0;
    return true;
}

bool AtomicFile::commit() {
    if (!is_open()) return false;
    // Without this the rename may reach the disk before the bytes do, and a
    // power cut then leaves an empty file under the name.
    bool ok = g_sync(fd_) == 0 || fail("cannot flush");
    // A failed close can be the first news of a failed write.
    if (::close(fd_) != 0 && ok) ok = fail("cannot close");
    fd_ = -1;
    if (ok && ::rename(part_.c_str(), path_.c_str()) != 0) ok = fail("cannot rename");
    if (!ok) {
        ::unlink(part_.c_str());
        return false;
    }
    // The rename lasts only once the folder's entry is on the disk too.
    std::string folder = std::filesystem::path(path_).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        g_sync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::keep() { close_fd(); }

void AtomicFile::discard() {
    close_fd();
    if (!part_.empty()) ::unlink(part_.c_str());
}

bool AtomicFile::write_whole(const std::string& path, const void* data, std::size_t size, std::string* error) {
    AtomicFile f;
    bool ok = f.open(path) && f.write(data, size) && f.commit();
    if (!ok && error) *error = f.error();
    return ok;
}

}  // namespace platform
