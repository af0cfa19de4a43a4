/*
 * Turns scan codes into entries of the keyboard ring buffer in the BIOS data area. Reset must run
 * first, since the interrupt routine takes the buffer's bounds and positions from memory. It
 * handles one byte per call, so an E0h prefix is remembered in the status byte until the next
 * call.
 */
#include "pc/bios_keyboard.hpp"

#include <string_view>

namespace pc {

namespace {

// Scan-code set 1, unshifted US layout; 0 for keys without a character.
constexpr std::string_view characters = std::string_view(
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ",
    0x3A);

constexpr bool is_modifier(uint8_t code) {
    return code == 0x1D || code == 0x2A || code == 0x36 || code == 0x38 || code == 0x3A ||
           code == 0x45 || code == 0x46;
}

constexpr uint8_t extended_prefix = 0xE0;
constexpr uint8_t prefix_flag = 0x02;  // the last byte was E0h

}  // namespace

void bios_keyboard_reset(SystemMemory& memory) {
    // Equal head and tail mean an empty buffer. All four pointers are offsets from the data area's
    // base, which is added back when an entry is stored.
    memory.write_word(bda::keyboard_head, bda::keyboard_buffer - bda::base);
    memory.write_word(bda::keyboard_tail, bda::keyboard_buffer - bda::base);
    memory.write_word(bda::keyboard_buffer_start_ptr, bda::keyboard_buffer - bda::base);
    memory.write_word(bda::keyboard_buffer_end_ptr, bda::keyboard_buffer_end - bda::base);
    memory.write(bda::keyboard_flags, 0);
    memory.write(bda::keyboard_status, 0);
}

void bios_keyboard_interrupt(SystemMemory& memory, uint8_t scan_code) {
    const uint8_t flags = memory.read(bda::keyboard_status);
    if (scan_code == extended_prefix) {
        memory.write(bda::keyboard_status, flags | prefix_flag);
        return;
    }
    // Cleared before the return below, so a prefixed release cannot mark the next key as extended;
    // the local copy still holds the old flag.
    memory.write(bda::keyboard_status, flags & ~prefix_flag);
    if ((scan_code & 0x80) || is_modifier(scan_code)) return;

    const bool extended = (flags & prefix_flag) != 0;
    // The A key (1Eh) stores 1E61h; Up (E0h 48h) stores 4800h, its zero character telling a reader
    // to look at the scan code.
    const uint8_t character = extended || scan_code >= characters.size()
                                  ? 0
                                  : static_cast<uint8_t>(characters[scan_code]);
    const uint16_t tail = memory.read_word(bda::keyboard_tail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= memory.read_word(bda::keyboard_buffer_end_ptr)) {
        next = memory.read_word(bda::keyboard_buffer_start_ptr);
    }
    // One slot stays unused, because filling it would make tail equal head and a full buffer look
    // empty.
    if (next == memory.read_word(bda::keyboard_head)) return;  // buffer full: the key is lost
    memory.write_word(bda::base + tail, static_cast<uint16_t>((scan_code << 8) | character));
    memory.write_word(bda::keyboard_tail, next);
}

}  // namespace pc
