#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file that takes its name only once it is whole. The bytes go to
// `path + kPartSuffix`; commit() flushes them to the disk and renames the
// part over `path`, then flushes the folder's entry, so a crash or a failed
// write never leaves part of a file under the name. Not thread-safe: one
// writer at a time, on any one thread.
class AtomicFile {
public:
    static constexpr const char* kPartSuffix = ".part";

    AtomicFile() = default;
    // An open, uncommitted part is removed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the part of `path`: emptied, or, with `append`, kept so the
    // bytes go on after the ones already there. A link left under the part's
    // name is never written through.
    bool open(const std::string& path, bool append = false);
    bool write(const void* data, std::size_t size);
    // Drops what the part holds and starts it again from its first byte.
    bool restart();
    // Flushes, closes and renames; false when any step failed, the part
    // then removed and the earlier file, if any, as it was.
    bool commit();
    // Closes the part and leaves it where it is, for a later append.
    void keep();
    // Closes and removes the part.
    void discard();

    bool is_open() const { return fd_ >= 0; }
    // Bytes in the part.
    std::uint64_t size() const { return size_; }
    const std::string& part_path() const { return part_; }
    // What the last failing step was, with the system's reason.
    const std::string& error() const { return error_; }
    // The errno of that step, 0 when none failed.
    int error_number() const { return errno_; }

    // Writes `size` bytes as the whole file `path`, the same way.
    static bool write_whole(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

    // How commit() flushes the part and the folder (fsync unless set): a
    // test puts a failing one here to play a disk that loses the write.
    using SyncFunction = int (*)(int fd);
    static void set_sync_for_testing(SyncFunction sync);

private:
    bool fail(const char* step);
    void close_fd();

    int fd_ = -1;
    std::uint64_t size_ = 0;
    // Bytes already on their way to the disk.
    std::uint64_t started_ = 0;
    std::string path_;
    std::string part_;
    std::string error_;
    int errno_ = 0;
};

}  // namespace platform
