#pragma once
// The keyboard controller's data port 60h: the last byte the keyboard sent, the bytes the
// keyboard still holds, sent one at a time as a keyboard does, the key script that replaces
// live keys from given read numbers on, and the pending keyboard interrupt.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/key_script.hpp"
#include "pc/op_count.hpp"

namespace pc {

class KeyboardController {
  public:
    // What the keyboard holds while it cannot send; more is lost.
    static constexpr std::size_t keyboard_buffer_bytes = 16;
    // A byte takes about a millisecond on the wire (eleven bits at 10 to 16.7 kHz): the keyboard
    // sends the next one no sooner than this after the one before.
    static constexpr uint64_t byte_time_ns = 1'000'000;

    void reset();
    void set_script(std::vector<KeyScriptEntry> script);
    // A byte the keyboard is to send. It waits in the keyboard until the controller's buffer
    // is empty and a byte time has passed since the byte before went out (send_due).
    void deliver(uint8_t byte) {
        if (held_.size() < keyboard_buffer_bytes) held_.push_back(byte);
    }
    // At emulated time `now_ns`: the keyboard sends the next byte it holds if it may. One byte
    // at most: the next one is a byte time away.
    void send_due(uint64_t now_ns) { send_due_before(now_ns, reads_ + 1); }
    // One read of port 60h by the program at emulated time `now_ns`: counts it, lets the script
    // deliver what is due by then, and otherwise the keyboard what it may send.
    uint8_t read(uint64_t now_ns) {
        ++reads_;
        while (next_ < script_.size() && script_[next_].read_number <= reads_) {
            receive(script_[next_++].byte, reads_);
        }
        send_due_before(now_ns, reads_);
        return take();
    }
    // The BIOS interrupt handler's read of port 60h: not one of the program's reads.
    uint8_t handler_read() { return take(); }
    uint64_t reads() const { return reads_; }
    // Whether `byte` has been in the output buffer since the reset, from a key or the script.
    bool has_received(uint8_t byte) const { return received_[byte]; }
    // Every byte that has reached the port since the reset, in order: what a replay gives again.
    const std::vector<KeyReceipt>& receipts() const { return receipts_; }
    // The interrupt line: raised by a delivery, lowered when the BIOS handler takes the byte.
    bool take_interrupt() {
        const bool pending = interrupt_pending_;
        interrupt_pending_ = false;
        return pending;
    }

  private:
    // The first of the program's reads that can find the byte is `read_number`.
    void send_due_before(uint64_t now_ns, uint64_t read_number) {
        if (full_ || held_.empty() || now_ns < next_send_ns_) return;
        receive(held_.front(), read_number);
        held_.pop_front();
        next_send_ns_ = now_ns + byte_time_ns;
    }
    void receive(uint8_t byte, uint64_t read_number) {
        receipts_.push_back({read_number, byte, counted_operations});
        data_ = byte;
        received_.set(byte);
        full_ = true;
        interrupt_pending_ = true;
    }
    // A read empties the output buffer; the port keeps showing the byte until the next comes.
    uint8_t take() {
        full_ = false;
        return data_;
    }

    std::vector<KeyScriptEntry> script_;
    std::vector<KeyReceipt> receipts_;
    std::deque<uint8_t> held_;
    std::bitset<256> received_;
    std::size_t next_ = 0;
    uint64_t reads_ = 0;
    uint64_t next_send_ns_ = 0;
    uint8_t data_ = 0;
    bool full_ = false;
    bool interrupt_pending_ = false;
};

}  // namespace pc
