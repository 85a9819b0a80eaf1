#pragma once

#include <filesystem>

// A new file written in its target's folder that takes the target's place
// only when it is complete, so that a save cut short at any moment leaves the
// old target whole and nothing beside it.
//
// Where the file system allows it the file has no name while it is written
// (O_TMPFILE in the target's folder): a process killed then leaves nothing.
// On commit it is linked under a named temporary and renamed over the target.
// Where the file system refuses unnamed files the named temporary is made at
// once. Named temporaries are "<target>.~<process id>-<n>": creating a file
// first removes, from its folder, the named temporaries of processes that no
// longer run.
class GKT_ReplacingFile {
public:
    GKT_ReplacingFile() = default;
    ~GKT_ReplacingFile();  // discards an uncommitted file
    GKT_ReplacingFile(const GKT_ReplacingFile&) = delete;
    GKT_ReplacingFile& operator=(const GKT_ReplacingFile&) = delete;

    // Creates the file, open for reading and writing, with the permissions of
    // the target when it exists. False with the errno value in error.
    bool create(const std::filesystem::path& target, int& error);
    // For a file no one reads until it is whole and no one names yet (an undo
    // snapshot's): written at the target itself, so that no temporary, rename
    // or folder sweep is paid per file. A write that fails or is discarded
    // leaves the target empty when it was there before (its name stays
    // claimed) and removes it when it was not. A crash may leave it half
    // written: only for files whose readers learn of them after the commit.
    bool create_in_place(const std::filesystem::path& target, int& error);
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // True while the file being written has no name.
    bool is_unnamed() const { return fd_ >= 0 && named_.empty() && !in_place_; }

    // Closes the file and puts it in the target's place; durable syncs the file
    // before and the folder after. False with the errno value in error, the
    // file gone and the target as it was.
    bool commit(bool durable, int& error);
    // commit() in its two halves, for files that take their targets' places
    // together: prepare() makes the file whole (durable: on the disk) under a
    // named temporary beside the target and closes it; place() renames it
    // over the target (durable: then syncs the folder). Each answers false
    // with the errno value in error, the file gone and the target as it was.
    bool prepare(bool durable, int& error);
    bool place(bool durable, int& error);
    // Prepared and not yet placed or discarded.
    bool is_prepared() const { return fd_ < 0 && (!named_.empty() || in_place_); }
    // Closes and removes the file; the target stays as it was.
    void discard();

    // Unnamed files are used where the file system allows them; false makes
    // every file named from the start, as on a file system that refuses them.
    static void set_unnamed_allowed(bool allowed);

private:
    bool create_named(int& error);
    bool link_named(int& error);

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path named_;  // empty while the file has no name
    bool in_place_ = false;        // written at target_ itself (create_in_place)
    bool target_existed_ = false;  // in place: the target was there before
};

// The named temporary n of a process for target: "<target>.~<pid>-<n>".
std::filesystem::path SaveTemporaryName(const std::filesystem::path& target, long pid, unsigned n);

// The file at path kept under a hidden temporary name beside it (a hard link)
// while a new file takes its place, so that a save that fails later can put
// it back; empty with errno set when it cannot be linked.
std::filesystem::path KeepBeside(const std::filesystem::path& path);

// Removes, in folder, the named temporaries of processes that no longer run;
// answers how many were removed.
int RemoveAbandonedSaveTemporaries(const std::filesystem::path& folder);
