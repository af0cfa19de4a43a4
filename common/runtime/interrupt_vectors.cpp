#include "common/runtime/interrupt_vectors.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/runtime/fault_location.hpp"
#include "pc/machine.hpp"

namespace {

// The processor's fault vectors, the break and critical-error exits of DOS, the coprocessor's
// interrupt and the vectors of a floating-point emulator: all that a program's arithmetic and
// its keyboard could send somewhere else.
constexpr std::array<uint8_t, 19> saved_numbers = {
    0x00, 0x02, 0x04, 0x06, 0x07, 0x1B, 0x23, 0x24, 0x75, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
};
// Divide error, Ctrl-Break, Ctrl-C exit and critical error.
constexpr std::array<uint8_t, 4> replaced_numbers = {0x00, 0x1B, 0x23, 0x24};

std::array<uint32_t, saved_numbers.size()> saved_vectors{};
bool vectors_saved = false;

}  // namespace

void take_over_vectors() {
    pc::Machine& machine = pc::the_pc();
    for (std::size_t i = 0; i < saved_numbers.size(); ++i) {
        saved_vectors[i] = machine.dos_get_vector(saved_numbers[i]);
    }
    vectors_saved = true;
    // The emulated processor never raises these, so the handlers are never entered; the
    // vectors point into the run-time's own code, here.
    const FaultLocation handler = fault_location(CallSite::here());
    const uint32_t vector = uint32_t{handler.segment} << 16 | handler.offset;
    for (const uint8_t number : replaced_numbers) {
        machine.dos_set_vector(number, vector);
    }
}

void restore_vectors() {
    if (!vectors_saved) {
        return;
    }
    pc::Machine& machine = pc::the_pc();
    for (std::size_t i = 0; i < saved_numbers.size(); ++i) {
        machine.dos_set_vector(saved_numbers[i], saved_vectors[i]);
    }
    vectors_saved = false;
}
