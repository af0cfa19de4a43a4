#pragma once
// The VGA chip as the processor's ports see it: register files behind their index ports, the
// attribute controller's flip-flop, the DAC, and the video memory with its access path.
#include <cstdint>

#include "pc/dac.hpp"
#include "pc/vga_memory.hpp"
#include "pc/vga_registers.hpp"

namespace pc {

class Vga {
  public:
    Vga() = default;
    explicit Vga(AlreadyZero) : memory_{regs_, already_zero} {}
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;

    void reset();
    // The CRTC and input status 1 sit at 3Dxh or 3Bxh as misc output bit 0 selects.
    uint16_t crtc_base() const { return regs_.misc().colour_ports() ? 0x3D0 : 0x3B0; }
    uint16_t status_port() const { return static_cast<uint16_t>(crtc_base() + 0x0A); }

    void write_port(uint16_t port, uint8_t value);
    uint8_t read_port(uint16_t port);
    // Input status 1 with the timing bits supplied by the clock; resets the 3C0h flip-flop.
    uint8_t read_input_status(uint8_t timing_bits);

    // True once after a write that can change the display timing.
    bool take_timing_change() {
        const bool changed = timing_changed_;
        timing_changed_ = false;
        return changed;
    }

    const VgaRegisters& regs() const { return regs_; }
    VgaMemory& memory() { return memory_; }
    const VgaMemory& memory() const { return memory_; }
    Dac& dac() { return dac_; }
    const Dac& dac() const { return dac_; }

  private:
    void write_crtc(uint8_t value);
    void write_attribute(uint8_t value);

    VgaRegisters regs_{};
    VgaMemory memory_{regs_};
    Dac dac_{};
    bool timing_changed_ = true;
};

}  // namespace pc
