#include "host/files/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "host/files/end_signals.hpp"

namespace host {
namespace {

// Follows symbolic links no further than the kernel does.
constexpr int max_links = 40;

// A file's directory and its name there. Both are kept apart so that a new file's name is
// short whatever the path's length: the longest path and the longest name work.
struct Place {
    int directory_fd = -1;
    std::string name;
};

// Opens the directory part of `path` relative to `from` and returns it with the last name.
int open_place(int from, const std::string& path, Place& place) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..") return EISDIR;
    const int fd = openat(from, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    place.directory_fd = fd;
    return 0;
}

// The place a path writes to, symbolic links followed. Returns 0 or an errno value; on
// success the caller owns place.directory_fd.
int resolve(const std::string& path, Place& place) {
    if (const int error = open_place(AT_FDCWD, path, place)) return error;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (fstatat(place.directory_fd, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return 0;
            break;
        }
        if (!S_ISLNK(status.st_mode)) return 0;
        if (links == max_links) {
            errno = ELOOP;
            break;
        }
        char target[PATH_MAX];
        const ssize_t length =
            readlinkat(place.directory_fd, place.name.c_str(), target, sizeof target);
        if (length < 0) break;
        if (static_cast<size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            break;
        }
        Place next;
        const int error =
            open_place(place.directory_fd, std::string(target, static_cast<size_t>(length)), next);
        close(place.directory_fd);
        place = next;
        if (error != 0) return error;
    }
    const int error = errno;
    close(place.directory_fd);
    place.directory_fd = -1;
    return error;
}

std::string new_file_name() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::minstd_rand generator(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string name = ".dosvga-";
    for (int i = 0; i < 6; ++i) name += letters[pick(generator)];
    return name;
}

constexpr const char* no_longer_the_file = "no longer the file it named at the start";

// The name through which the kernel reaches what `fd` has open, unnamed files included.
std::string open_file_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

void OutputFile::spool() {
    kind_ = Kind::pipe;
    // The file itself is kept (opened for nothing, which waits for no pipe's reader): deliver()
    // writes to it alone, whatever takes its name meanwhile.
    target_ = open(path_.c_str(), O_PATH | O_CLOEXEC);
    struct stat kept {};
    if (target_ < 0 || fstat(target_, &kept) != 0) fail(std::strerror(errno));
    if (S_ISREG(kept.st_mode)) fail(no_longer_the_file);  // the name changed hands just now
    spool_ = std::tmpfile();
    if (spool_ == nullptr) fail(std::strerror(errno));
    fd_ = fileno(spool_);
}

void OutputFile::prepare(Writing writing) {
    const std::string& path = path_;
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) fail(std::strerror(errno));
    if (exists && S_ISDIR(status.st_mode)) fail(std::strerror(EISDIR));
    if (exists && S_ISFIFO(status.st_mode)) {
        if (access(path.c_str(), W_OK) != 0) fail(std::strerror(errno));
        spool();
        return;
    }
    Place place;
    struct stat resolved {};
    const int error = resolve(path, place);
    if (error != 0) fail(std::strerror(error));
    directory_fd_ = place.directory_fd;
    name_ = place.name;
    // A device, or a file reached through a link that names no path (one of /proc's, say), is
    // written where it is.
    if (exists &&
        (!S_ISREG(status.st_mode) || fstatat(directory_fd_, name_.c_str(), &resolved, 0) != 0 ||
         resolved.st_dev != status.st_dev || resolved.st_ino != status.st_ino)) {
        kind_ = Kind::device;
        fd_ = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(std::strerror(errno));
        if (writing == Writing::seeking && lseek(fd_, 0, SEEK_CUR) < 0) {
            close(std::exchange(fd_, -1));
            spool();
        }
        return;
    }
    // A file its owner made read-only stays, as it would for any write.
    if (exists && access(path.c_str(), W_OK) != 0) fail(std::strerror(errno));
    replaces_ = exists;
    create_beside();
    if (replaces_) {
        // Only root may give a file to another owner; anyone else's rewrite stays their own.
        [[maybe_unused]] const int owner_kept = fchown(fd_, status.st_uid, status.st_gid);
        if (fchmod(fd_, status.st_mode & 07777) != 0) fail(std::strerror(errno));
    }
}

OutputFile::OutputFile(const InDirectory& where, std::string label)
    : path_(where.directory), label_(std::move(label)), name_in_directory_(where.name) {
    directory_fd_ = open(where.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd_ < 0) fail(std::strerror(errno));
    try {
        create_beside();
    } catch (...) {
        release();
        throw;
    }
}

void OutputFile::release() {
    if (spool_ != nullptr) {
        std::fclose(spool_);
    } else if (fd_ >= 0) {
        close(fd_);
    }
    spool_ = nullptr;
    fd_ = -1;
    if (target_ >= 0) close(std::exchange(target_, -1));
    if (!new_name_.empty()) unlinkat(directory_fd_, new_name_.c_str(), 0);
    new_name_.clear();
    if (directory_fd_ >= 0) close(std::exchange(directory_fd_, -1));
}

void OutputFile::create_beside() {
    // The permissions of any new file (the umask applies); a replaced file's are set after.
    // Unnamed where the file system makes such files and /proc can name them later, so that
    // a run killed before the end leaves nothing behind.
    fd_ = openat(directory_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0 && access(open_file_path(fd_).c_str(), F_OK) == 0) {
        unnamed_ = true;
        return;
    }
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    for (int attempt = 0; fd_ < 0; ++attempt) {
        new_name_ = new_file_name();
        fd_ = openat(directory_fd_, new_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            new_name_.clear();
            fail(std::strerror(error));
        }
    }
}

bool OutputFile::name_unnamed(const std::string& name) {
    if (linkat(AT_FDCWD, open_file_path(fd_).c_str(), directory_fd_, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
        unnamed_ = false;
        return true;
    }
    if (errno != EEXIST) fail(std::strerror(errno));
    return false;
}

void OutputFile::commit() {
    if (name_in_directory_) {
        name_in_directory_(*this);
        return;
    }
    switch (kind_) {
        case Kind::plain: {
            // What is replaced is only let go once its successor is safely on disk.
            if (replaces_ && fsync(fd_) != 0) fail(std::strerror(errno));
            // Named beside the target first: a link never replaces, a rename does, at once.
            for (int attempt = 0; unnamed_; ++attempt) {
                const std::string name = new_file_name();
                if (name_unnamed(name)) {
                    new_name_ = name;
                } else if (attempt == 100) {
                    fail(std::strerror(EEXIST));
                }
            }
            if (close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
            if (renameat(directory_fd_, new_name_.c_str(), directory_fd_, name_.c_str()) != 0) {
                fail(std::strerror(errno));
            }
            new_name_.clear();
            return;
        }
        case Kind::device:
            if (close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
            return;
        case Kind::pipe:
            return;
    }
}

void OutputFile::deliver() {
    if (kind_ != Kind::pipe) return;
    // Without blocking, so that the wait looks for an end signal at every step; one that came
    // before the wait (the one that ended the run, say) leaves only what goes at once.
    constexpr int step_ms = 20;
    const auto waited = [this](const char* what) {
        if (errno != EINTR && errno != EAGAIN && errno != ENXIO) fail(std::strerror(errno));
        if (pending_end_signal() != 0) fail(std::string("interrupted while waiting for ") + what);
    };
    // Opened again through the descriptor kept; where /proc cannot do that, by its name, and
    // then only if that is still the same file.
    const std::string kept_path = open_file_path(target_);
    const bool by_name = access(kept_path.c_str(), F_OK) != 0;
    int pipe = -1;
    while ((pipe = open(by_name ? path_.c_str() : kept_path.c_str(),
                        O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) < 0) {
        waited("a reader");
        poll(nullptr, 0, step_ms);
    }
    const struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{pipe};
    struct stat kept {
    }, opened{};
    if (fstat(target_, &kept) != 0 || fstat(pipe, &opened) != 0) fail(std::strerror(errno));
    if (opened.st_dev != kept.st_dev || opened.st_ino != kept.st_ino) fail(no_longer_the_file);
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = pread(fd_, buffer, sizeof buffer, offset);
        if (got == 0) return;
        if (got < 0) fail(std::strerror(errno));
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t put = write(pipe, buffer + sent, static_cast<size_t>(got - sent));
            if (put >= 0) {
                sent += put;
                continue;
            }
            waited("the reader");
            pollfd ready{pipe, POLLOUT, 0};
            poll(&ready, 1, step_ms);
        }
        offset += got;
    }
}

bool OutputFile::commit_new(const std::string& name) {
    if (unnamed_) {
        if (!name_unnamed(name)) return false;
        if (close(std::exchange(fd_, -1)) != 0) {
            const int error = errno;
            unlinkat(directory_fd_, name.c_str(), 0);
            fail(std::strerror(error));
        }
        return true;
    }
    if (fd_ >= 0 && close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
    if (renameat2(directory_fd_, new_name_.c_str(), directory_fd_, name.c_str(),
                  RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        // A file system that cannot rename without replacing can still make a second name.
        if (errno != EINVAL && errno != ENOSYS) fail(std::strerror(errno));
        if (linkat(directory_fd_, new_name_.c_str(), directory_fd_, name.c_str(), 0) != 0) {
            if (errno == EEXIST) return false;
            fail(std::strerror(errno));
        }
        unlinkat(directory_fd_, new_name_.c_str(), 0);
    }
    new_name_.clear();
    return true;
}

bool same_output_file(const std::string& a, const std::string& b) {
    struct stat status_a {
    }, status_b{};
    const bool a_exists = stat(a.c_str(), &status_a) == 0;
    const bool b_exists = stat(b.c_str(), &status_b) == 0;
    if (a_exists || b_exists) {
        return a_exists && b_exists && status_a.st_dev == status_b.st_dev &&
               status_a.st_ino == status_b.st_ino && !S_ISCHR(status_a.st_mode) &&
               !S_ISBLK(status_a.st_mode);
    }
    Place place_a, place_b;
    bool same = false;
    if (resolve(a, place_a) == 0 && resolve(b, place_b) == 0) {
        same = place_a.name == place_b.name && fstat(place_a.directory_fd, &status_a) == 0 &&
               fstat(place_b.directory_fd, &status_b) == 0 && status_a.st_dev == status_b.st_dev &&
               status_a.st_ino == status_b.st_ino;
    }
    for (const int fd : {place_a.directory_fd, place_b.directory_fd}) {
        if (fd >= 0) close(fd);
    }
    return same;
}

}  // namespace host
