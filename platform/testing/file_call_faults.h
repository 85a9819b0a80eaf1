#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Linking this in puts its own write, fsync, link, linkat and rename in front
// of the system's. While a FileCallFaults lives they record the calls on
// files below its folder and fail those it was told to, so that a test can
// make each step of a save fail in turn; otherwise they only pass through.
namespace plat::fake {

enum class FileCall { write, sync, link, rename };

struct FileCallRecord {
    FileCall call;
    // The new name of a link or rename; the file's inode for a write or sync.
    std::filesystem::path path;
    std::uint64_t inode = 0;
};

class FileCallFaults {
public:
    explicit FileCallFaults(const std::filesystem::path& folder);
    ~FileCallFaults();
    FileCallFaults(const FileCallFaults&) = delete;
    FileCallFaults& operator=(const FileCallFaults&) = delete;

    // The n-th (from 0) call of the kind fails with the errno value; the
    // calls before it and after it pass.
    void fail(FileCall call, int n, int error);
    // What was called on files below the folder, in order.
    const std::vector<FileCallRecord>& calls() const { return calls_; }
    int count(FileCall call) const;
    void clear() { calls_.clear(); }

    // The interposers' side: records the call and answers the errno value it
    // must fail with, 0 to pass. Not for tests.
    int on_call(FileCall call, std::filesystem::path path, std::uint64_t inode);
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::vector<FileCallRecord> calls_;
    bool armed_ = false;
    FileCall fail_call_ = FileCall::write;
    int fail_at_ = -1;
    int fail_error_ = 0;
};

// The fsync calls of the whole program so far.
long fsync_calls();

}  // namespace plat::fake
