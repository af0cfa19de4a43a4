#pragma once
// Pictures handed to a terminal on this machine in POSIX shared memory (the kitty graphics
// protocol's t=s): each in an object of its own, named for this process, which the terminal
// opens, reads and unlinks. An object the terminal has not taken is unlinked here once given up,
// and at the latest when this ends, so that none is left behind (a process killed outright leaves
// those the terminal had not yet taken, a few at most).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class KittySharedMemory {
  public:
    KittySharedMemory();
    ~KittySharedMemory();
    KittySharedMemory(const KittySharedMemory&) = delete;
    KittySharedMemory& operator=(const KittySharedMemory&) = delete;

    // The next object, row by row, each of `row_size` bytes: a row, or the row before again.
    void start(size_t row_size);
    void row(const uint8_t* pixels);
    void same_row();
    // The object made of them: its name, the command's payload; empty where none could be made.
    std::string finish();
    // How many of the objects finished so far the terminal has not taken.
    size_t untaken();
    // Unlinks every object finished and not taken.
    void give_up();

    // What every name made here starts with.
    const std::string& prefix() const { return prefix_; }

  private:
    std::string prefix_;
    // The next object's rows: those made, and for each of its rows the one it is.
    size_t row_size_ = 0;
    std::vector<uint8_t> distinct_;
    std::vector<size_t> rows_;
    std::vector<std::string> untaken_;
};

}  // namespace host
