#pragma once
// The keyboard controller's data port 60h: the last byte the keyboard sent, the key script
// that replaces live keys from given read numbers on, and the pending keyboard interrupt.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/key_script.hpp"

namespace pc {

class KeyboardController {
  public:
    void reset();
    void set_script(std::vector<KeyScriptEntry> script);
    void deliver(uint8_t byte) {
        data_ = byte;
        interrupt_pending_ = true;
    }
    // One read of port 60h: counts it and lets the script deliver what is due by then.
    uint8_t read() {
        ++reads_;
        while (next_ < script_.size() && script_[next_].read_number <= reads_) {
            deliver(script_[next_++].byte);
        }
        return data_;
    }
    uint64_t reads() const { return reads_; }
    uint8_t data() const { return data_; }
    // The interrupt line: raised by a delivery, lowered when the BIOS handler takes the byte.
    bool take_interrupt() {
        const bool pending = interrupt_pending_;
        interrupt_pending_ = false;
        return pending;
    }

  private:
    std::vector<KeyScriptEntry> script_;
    std::size_t next_ = 0;
    uint64_t reads_ = 0;
    uint8_t data_ = 0;
    bool interrupt_pending_ = false;
};

}  // namespace pc
