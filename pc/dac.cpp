/*
 * Implements the DAC's index and data ports as a small state machine. Choosing an index starts at
 * red, and every third component access moves on to the next entry; reads and writes share the
 * component counter but keep separate indices.
 */
#include "pc/dac.hpp"

namespace pc {

void Dac::reset() {
    *this = Dac{};
}

void Dac::set_write_index(uint8_t index) {
    write_index_ = index;
    // Restarting at red means a half-written colour never reaches the table.
    component_ = 0;
    reading_ = false;
}

void Dac::set_read_index(uint8_t index) {
    read_index_ = index;
    component_ = 0;
    reading_ = true;
}

void Dac::write_component(uint8_t value) {
    const auto six_bits = static_cast<uint8_t>(value & 0x3F);
    switch (component_) {
        case 0:
            pending_.red = six_bits;
            break;
        case 1:
            pending_.green = six_bits;
            break;
        default:
            pending_.blue = six_bits;
            // The 8-bit index wraps from 255 to 0.
            entries_[write_index_++] = pending_;
            break;
    }
    component_ = static_cast<uint8_t>((component_ + 1) % 3);
}

uint8_t Dac::read_component() {
    const DacEntry& entry = entries_[read_index_];
    uint8_t value = 0;
    switch (component_) {
        case 0:
            value = entry.red;
            break;
        case 1:
            value = entry.green;
            break;
        default:
            value = entry.blue;
            ++read_index_;
            break;
    }
    component_ = static_cast<uint8_t>((component_ + 1) % 3);
    return value;
}

}  // namespace pc
