#pragma once
// The files the programs write (the shot, the recording, the window's screenshots), written so
// that a failure never leaves half a file where a good one was.
//
// A plain file, or a name not taken yet, is written as a new file beside it, unnamed where the
// file system allows (so that a killed run leaves nothing), and renamed into place once
// complete; a symbolic link is followed to the file it names, which is replaced in the same
// way, so the link stays. A replaced file keeps its permissions (and, where allowed, its
// owner). A pipe gets the contents only at deliver(), which may wait for its reader, and so is
// left until the host has shut down; it is the pipe the name led to at the start, and nothing
// that has taken the name since is written; a device is written directly, but for a writer that
// seeks a device that cannot, which is given the contents at deliver() as a pipe is.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace host {

class OutputFile {
  public:
    // How the writer writes: straight on, or seeking back (to fill in a header at the end).
    enum class Writing { in_order, seeking };
    // Prepares `path`; throws std::runtime_error "cannot write <label>: <reason>" if it cannot be
    // written. Nothing is changed at `path` before commit().
    OutputFile(const std::string& path, std::string label, Writing writing = Writing::in_order);
    // A new file in `directory` whose name is chosen at commit_new(), or at commit() by
    // `name`, which calls commit_new() until a name is free.
    struct InDirectory {
        std::string directory;
        std::function<void(OutputFile&)> name = {};
    };
    OutputFile(const InDirectory& where, std::string label);
    // An uncommitted new file is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the contents go; writers write through a duplicate of it and close their own.
    int fd() const { return fd_; }

    // The contents are complete: they take the target's place (a pipe keeps them for
    // deliver()), or for a file made InDirectory the name its `name` gives. Throws as the
    // constructor does.
    void commit();
    // After commit(), for a pipe: writes the contents into it, waiting for its reader until an
    // end signal (SIGINT, SIGTERM) arrives, and without waiting after one. Nothing for any
    // other file. Throws as the constructor does.
    void deliver();
    // For a file made InDirectory: gives it `name` unless that name is taken (false then; the
    // file stays unnamed for another try). Throws as the constructor does.
    bool commit_new(const std::string& name);

    [[noreturn]] void fail(const std::string& reason) const;

  private:
    enum class Kind { plain, pipe, device };

    void prepare(Writing writing);
    // The contents go into a temporary file until deliver().
    void spool();
    void create_beside();
    // Links the unnamed file in as `name` beside the target; false where that name is taken.
    bool name_unnamed(const std::string& name);
    // Closes what is open and removes an uncommitted new file.
    void release();

    std::string path_;
    std::string label_;
    Kind kind_ = Kind::plain;
    int directory_fd_ = -1;  // plain: the directory the file is (or will be) in
    std::string name_;       // plain: its name there, links followed
    bool replaces_ = false;  // plain: a file of that name exists and is replaced
    bool unnamed_ = false;   // plain: the new file has no name yet
    std::string new_name_;   // plain: the new file's name until commit
    std::function<void(OutputFile&)> name_in_directory_;  // made InDirectory: names it
    std::FILE* spool_ = nullptr;                          // pipe: the contents until commit
    int target_ = -1;  // pipe: the pipe (or device) itself, opened for nothing
    int fd_ = -1;
};

// All of `bytes` into `file`, or its failure.
void write_all(const OutputFile& file, std::string_view bytes);

// Whether `a` and `b` name the same file (links followed), or the same name not taken yet. A
// device such as /dev/null is never counted as one file, since writing it twice loses nothing.
bool same_output_file(const std::string& a, const std::string& b);

}  // namespace host
