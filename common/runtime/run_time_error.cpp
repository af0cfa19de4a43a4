#include "common/runtime/run_time_error.hpp"

#include <array>
#include <cstddef>

#include "common/runtime/fault_location.hpp"
#include "common/runtime/interrupt_vectors.hpp"
#include "pc/machine.hpp"

namespace {

void write_text(pc::Machine& machine, const char* text) {
    for (; *text != '\0'; ++text) {
        machine.dos_console_out(static_cast<uint8_t>(*text));
    }
}

void write_hex4(pc::Machine& machine, uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        machine.dos_console_out(static_cast<uint8_t>(digits[(value >> shift) & 0xF]));
    }
}

}  // namespace

void run_time_error(uint8_t code, CallSite site) {
    const FaultLocation location = fault_location(site);
    restore_vectors();
    pc::Machine& machine = pc::the_pc();
    write_text(machine, "Runtime error ");
    const std::array<char, 4> number = {static_cast<char>('0' + code / 100),
                                        static_cast<char>('0' + code / 10 % 10),
                                        static_cast<char>('0' + code % 10), '\0'};
    write_text(machine, number.data());
    write_text(machine, " at ");
    write_hex4(machine, location.segment);
    machine.dos_console_out(':');
    write_hex4(machine, location.offset);
    write_text(machine, ".\r\n");
    machine.dos_terminate(code);
}
