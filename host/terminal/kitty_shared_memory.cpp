#include "host/terminal/kitty_shared_memory.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

KittySharedMemory::KittySharedMemory() : prefix_("/dosvga-" + std::to_string(getpid()) + "-") {}

KittySharedMemory::~KittySharedMemory() {
    give_up();
}

void KittySharedMemory::start(size_t row_size) {
    row_size_ = row_size;
    distinct_.clear();
    rows_.clear();
}

void KittySharedMemory::row(const uint8_t* pixels) {
    rows_.push_back(distinct_.size() / std::max<size_t>(row_size_, 1));
    distinct_.insert(distinct_.end(), pixels, pixels + row_size_);
}

void KittySharedMemory::same_row() {
    rows_.push_back(rows_.empty() ? 0 : rows_.back());
}

std::string KittySharedMemory::finish() {
    // Counted for the whole process, so that no two objects it makes have the same name.
    static unsigned long made = 0;
    std::string name = prefix_ + std::to_string(++made);
    const int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    // Each row is written from the one made for it; new pages written whole are not cleared
    // first, nor mapped here.
    std::vector<iovec> parts;
    for (const size_t row : rows_) {
        parts.push_back({distinct_.data() + row * row_size_, row_size_});
    }
    bool whole = true;
    for (size_t from = 0; from < parts.size() && whole;) {
        const int count = static_cast<int>(std::min<size_t>(parts.size() - from, IOV_MAX));
        const ssize_t wrote = writev(fd, &parts[from], count);
        if (wrote < 0 && errno == EINTR) continue;
        whole = wrote == static_cast<ssize_t>(static_cast<size_t>(count) * row_size_);
        from += static_cast<size_t>(count);
    }
    close(fd);
    if (!whole) {
        shm_unlink(name.c_str());
        return {};
    }
    untaken_.push_back(name);
    return name;
}

size_t KittySharedMemory::untaken() {
    // The terminal unlinks an object once it has read it, in the order they were sent.
    const auto still_there = [](const std::string& name) {
        const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) return errno != ENOENT;
        close(fd);
        return true;
    };
    untaken_.erase(untaken_.begin(), std::find_if(untaken_.begin(), untaken_.end(), still_there));
    return untaken_.size();
}

void KittySharedMemory::give_up() {
    for (const std::string& name : untaken_) shm_unlink(name.c_str());
    untaken_.clear();
}

}  // namespace host
