#pragma once
// The keyboard controller's data port 60h: the last byte the keyboard sent, the bytes the
// keyboard holds while that one is unread, the key script that replaces live keys from given
// read numbers on, and the pending keyboard interrupt.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/key_script.hpp"

namespace pc {

class KeyboardController {
  public:
    // What the keyboard holds while the controller's output buffer is full; more is lost.
    static constexpr std::size_t keyboard_buffer_bytes = 16;

    void reset();
    void set_script(std::vector<KeyScriptEntry> script);
    // A byte the keyboard sends. It waits in the keyboard until the byte before has been read,
    // so that a key pressed and released between two reads of the port is still seen down.
    void deliver(uint8_t byte) {
        if (!full_) {
            receive(byte);
        } else if (held_.size() < keyboard_buffer_bytes) {
            held_.push_back(byte);
        }
    }
    // One read of port 60h by the program: counts it and lets the script deliver what is due
    // by then.
    uint8_t read() {
        ++reads_;
        while (next_ < script_.size() && script_[next_].read_number <= reads_) {
            receive(script_[next_++].byte);
        }
        return take();
    }
    // The BIOS interrupt handler's read of port 60h: not one of the program's reads.
    uint8_t handler_read() { return take(); }
    uint64_t reads() const { return reads_; }
    // Whether `byte` has been in the output buffer since the reset, from a key or the script.
    bool has_received(uint8_t byte) const { return received_[byte]; }
    // The interrupt line: raised by a delivery, lowered when the BIOS handler takes the byte.
    bool take_interrupt() {
        const bool pending = interrupt_pending_;
        interrupt_pending_ = false;
        return pending;
    }

  private:
    void receive(uint8_t byte) {
        data_ = byte;
        received_.set(byte);
        full_ = true;
        interrupt_pending_ = true;
    }
    // A read empties the output buffer, and the keyboard sends the next byte it holds.
    uint8_t take() {
        const uint8_t byte = data_;
        full_ = false;
        if (!held_.empty()) {
            receive(held_.front());
            held_.pop_front();
        }
        return byte;
    }

    std::vector<KeyScriptEntry> script_;
    std::deque<uint8_t> held_;
    std::bitset<256> received_;
    std::size_t next_ = 0;
    uint64_t reads_ = 0;
    uint8_t data_ = 0;
    bool full_ = false;
    bool interrupt_pending_ = false;
};

}  // namespace pc
