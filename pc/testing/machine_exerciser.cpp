/*
 * Decodes a byte string into operations on the machine and checks the size of each frame scanned
 * out on the way. The low four bits of an operation's first byte choose the case, and the bytes
 * after it supply the operands, with ports and segments drawn mostly from fixed lists. Nothing
 * here resets the machine, so state carries over between operations and between calls.
 */
#include "pc/testing/machine_exerciser.hpp"

#include <array>

namespace pc {

namespace {

constexpr std::array<uint16_t, 20> ports{0x3C0, 0x3C1, 0x3C2, 0x3C4, 0x3C5, 0x3C6, 0x3C7,
                                         0x3C8, 0x3C9, 0x3CA, 0x3CC, 0x3CE, 0x3CF, 0x3D4,
                                         0x3D5, 0x3DA, 0x3B4, 0x3B5, 0x3BA, 0x060};
constexpr std::array<uint16_t, 6> segments{0xA000, 0xB000, 0xB800, 0x0000, 0xF000, 0x0040};

uint16_t port(ByteSource& bytes) {
    const uint8_t pick = bytes.byte();
    // 240 is 12 times the 20 ports, so each listed port gets 12 of the 256 picks: pick 45 gives
    // index 5, port 0x3C6. The top 16 picks take any port at all from further bytes.
    return pick < 240 ? ports[pick % ports.size()] : bytes.word();
}

uint16_t segment(ByteSource& bytes) {
    const uint8_t pick = bytes.byte();
    // 240 divides evenly by the six segments too, 40 picks each.
    return pick < 240 ? segments[pick % segments.size()] : bytes.word();
}

bool frame_fits(const Frame& frame) {
    return frame.width <= Frame::max_width && frame.height <= Frame::max_height &&
           (!frame.lines_doubled || frame.height % 2 == 0);
}

}  // namespace

bool exercise(Machine& machine, ByteSource& bytes, Frame& scratch) {
    // Each pass takes at least one byte, so the loop ends. An operation cut short by the end of
    // the input runs with zeros for its remaining operands.
    while (!bytes.empty()) {
        switch (bytes.byte() % 16) {
            case 0:
            case 1: {  // register writes dominate: they are what scan-out must survive
                // Operands go into locals first because C++ leaves the evaluation order of
                // arguments open, and their order in the input must stay fixed.
                const uint16_t p = port(bytes);
                machine.out(p, bytes.byte());
                break;
            }
            case 2: {
                const uint16_t p = port(bytes);
                machine.out_word(p, bytes.word());
                break;
            }
            case 3:
                machine.in(port(bytes));
                break;
            case 4: {
                const uint16_t s = segment(bytes);
                const uint16_t o = bytes.word();
                machine.write_byte(s, o, bytes.byte());
                break;
            }
            case 5: {
                const uint16_t s = segment(bytes);
                const uint16_t o = bytes.word();
                machine.write_word(s, o, bytes.word());
                break;
            }
            case 6: {
                const uint16_t s = segment(bytes);
                machine.read_byte(s, bytes.word());
                break;
            }
            case 7:
                machine.bios_set_mode(bytes.byte());
                break;
            case 8: {
                const uint16_t x = bytes.word();
                const uint16_t y = bytes.word();
                machine.bios_write_pixel(0, x, y, bytes.byte());
                break;
            }
            case 9: {
                const uint8_t ch = bytes.byte();
                machine.bios_teletype(ch, bytes.byte());
                break;
            }
            case 10:
                machine.dos_console_out(bytes.byte());
                break;
            case 11:
                machine.deliver_key_byte(bytes.byte());
                break;
            case 12:
                if (bytes.byte() & 1) {
                    machine.cli();
                } else {
                    machine.sti();
                }
                break;
            case 13:
                // Time only moves forward, by at most 65535 * 64 ns, about 4.2 ms.
                machine.advance_to(machine.now_ns() + uint64_t{bytes.word()} * 64);
                break;
            case 14: {
                const uint8_t number = bytes.byte();
                // The word can flip only the low 16 bits of the current vector; zero writes it
                // back unchanged.
                machine.dos_set_vector(number, machine.dos_get_vector(number) ^ bytes.word());
                break;
            }
            default:  // a scan-out costs as much as thousands of other operations
                // A quarter of the byte values scan out, so about one operation in 64 on evenly
                // spread input.
                if (bytes.byte() < 64) {
                    machine.scan_out(scratch);
                    if (!frame_fits(scratch)) return false;
                }
                break;
        }
    }
    // Checks the state the last operations left; even empty input gets one frame.
    machine.scan_out(scratch);
    return frame_fits(scratch);
}

}  // namespace pc
