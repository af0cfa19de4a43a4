/*
 * Decodes port writes and reads into the VGA's register arrays and the DAC. An index port stores a
 * masked register number, and the data port beside it acts on that number, so the index has to be
 * written first. Writes that bear on memory access or display timing also call
 * memory_.registers_changed() or set timing_changed_.
 */
#include "pc/vga.hpp"

namespace pc {

// The registers go back to zero before registers_changed() is called, so the memory is notified
// only once the new values are in place.
void Vga::reset() {
    regs_ = VgaRegisters{};
    memory_.clear();
    memory_.registers_changed();
    dac_.reset();
    timing_changed_ = true;
}

// The index can be 0-63 but only 25 registers are stored, so larger ones are dropped before they
// reach the array. While retrace end bit 7 is set, registers 0-6 keep their values and overflow
// takes only bit 4: with 3Eh stored, writing 01h leaves 2Eh.
void Vga::write_crtc(uint8_t value) {
    const uint8_t index = regs_.crtc_index;
    if (index >= crtc::count) return;
    if (regs_.crtc_retrace_end().protects_timing() && index <= crtc::overflow) {
        if (index != crtc::overflow) return;
        value = regs_.crtc_overflow().protected_write(value);
    }
    regs_.crtc[index] = value;
    // The flag is raised by the write itself, even when the value stays the same.
    switch (index) {
        case crtc::horizontal_total:
        case crtc::horizontal_display_end:
        case crtc::vertical_total:
        case crtc::overflow:
        case crtc::retrace_start:
        case crtc::retrace_end:
        case crtc::display_end:
        case crtc::mode_control:
            timing_changed_ = true;
            break;
        default:
            break;
    }
}

// One port takes index and data in turn. The stored index keeps bit 5, the palette source, while
// index() drops it to pick the register.
void Vga::write_attribute(uint8_t value) {
    const uint8_t index = regs_.attribute_index().index();
    if (!regs_.ac_expects_data) {
        regs_.ac_index = value & ac::index_bits;
    } else if (index < ac::count) {
        regs_.ac[index] = value;
    }
    // Flips even when the data was dropped for an index of 21 or more, so the index/data order
    // holds.
    regs_.ac_expects_data = !regs_.ac_expects_data;
}

void Vga::write_port(uint16_t port, uint8_t value) {
    const uint16_t crtc = crtc_base();
    // The CRTC ports move with crtc_base(), so they are compared here rather than being case
    // labels.
    if (port == crtc + 4) {
        regs_.crtc_index = value & crtc::index_bits;
        return;
    }
    if (port == crtc + 5) return write_crtc(value);
    if (port == crtc + 0x0A) {
        regs_.feature_control = value;
        return;
    }
    switch (port) {
        case 0x3C0:
            write_attribute(value);
            break;
        case 0x3C2:
            regs_.misc_output = value;
            memory_.registers_changed();
            timing_changed_ = true;
            break;
        case 0x3C4:
            regs_.seq_index = value & seq::index_bits;
            break;
        case 0x3C5:
            // The mask lets 5-7 through, past the five stored registers.
            if (regs_.seq_index < seq::count) {
                regs_.seq[regs_.seq_index] = value;
                memory_.registers_changed();
                if (regs_.seq_index == seq::clocking_mode) timing_changed_ = true;
            }
            break;
        case 0x3C6:
            dac_.set_pel_mask(value);
            break;
        case 0x3C7:
            dac_.set_read_index(value);
            break;
        case 0x3C8:
            dac_.set_write_index(value);
            break;
        case 0x3C9:
            dac_.write_component(value);
            break;
        case 0x3CE:
            regs_.gc_index = value & gc::index_bits;
            break;
        case 0x3CF:
            if (regs_.gc_index < gc::count) {
                regs_.gc[regs_.gc_index] = value;
                memory_.registers_changed();
            }
            break;
        default:
            break;
    }
}

// A register index past its array reads 00h, an unhandled port FFh.
uint8_t Vga::read_port(uint16_t port) {
    const uint16_t crtc = crtc_base();
    if (port == crtc + 4) return regs_.crtc_index;
    if (port == crtc + 5) {
        return regs_.crtc_index < crtc::count ? regs_.crtc[regs_.crtc_index] : 0x00;
    }
    switch (port) {
        case 0x3C0:
            return regs_.ac_index;
        case 0x3C1: {
            const uint8_t index = regs_.attribute_index().index();
            return index < ac::count ? regs_.ac[index] : 0x00;
        }
        case 0x3C2:
            return 0x00;  // input status 0: no switch sense, no retrace interrupt
        case 0x3C4:
            return regs_.seq_index;
        case 0x3C5:
            return regs_.seq_index < seq::count ? regs_.seq[regs_.seq_index] : 0x00;
        case 0x3C6:
            return dac_.pel_mask();
        case 0x3C7:
            return dac_.state();
        case 0x3C8:
            return dac_.write_index();
        case 0x3C9:
            return dac_.read_component();
        case 0x3CA:
            return regs_.feature_control;
        case 0x3CC:
            return regs_.misc_output;
        case 0x3CE:
            return regs_.gc_index;
        case 0x3CF:
            return regs_.gc_index < gc::count ? regs_.gc[regs_.gc_index] : 0x00;
        default:
            return 0xFF;
    }
}

// Clearing the flip-flop makes the next 3C0h write an index, whatever came before.
uint8_t Vga::read_input_status(uint8_t timing_bits) {
    regs_.ac_expects_data = false;
    return timing_bits;
}

}  // namespace pc
