#pragma once
// The one emulated PC: VGA, video BIOS, ROM, keyboard controller, DOS and the emulated clock.
// Programs reach it through common/screen and common/runtime; host/ drives it from outside.
#include <cstdint>
#include <vector>

#include "pc/bios_timer.hpp"
#include "pc/bios_video.hpp"
#include "pc/frame.hpp"
#include "pc/host_link.hpp"
#include "pc/key_script.hpp"
#include "pc/keyboard.hpp"
#include "pc/op_count.hpp"
#include "pc/system_memory.hpp"
#include "pc/vga.hpp"
#include "pc/vga_timing.hpp"

namespace pc {

// Thrown by DOS function 4Ch; unwinds the program body to the launcher.
struct ProgramEnd {
    uint8_t code;
};

class Machine {
  public:
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Power-on state: text mode 03h set by the BIOS, cleared memory, interrupts enabled,
    // emulated clock at 0, no key script, no host (frames and turns go nowhere).
    void reset();
    void attach(HostLink* link);

    // ---- CPU side -------------------------------------------------------------------
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    void out_word(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1
    uint8_t read_byte(uint16_t segment, uint16_t offset);
    void write_byte(uint16_t segment, uint16_t offset, uint8_t value);
    void write_word(uint16_t segment, uint16_t offset, uint16_t value);  // little-endian
    void cli();
    void sti();

    // ---- BIOS and DOS services ------------------------------------------------------
    void bios_set_mode(uint8_t mode);                                             // int 10h AH=00h
    void bios_write_pixel(uint8_t page, uint16_t x, uint16_t y, uint8_t colour);  // AH=0Ch
    // AH=0Eh; `colour` (BL) is the glyph colour in graphics modes.
    void bios_teletype(uint8_t ch, uint8_t colour = console_colour);
    void dos_console_out(uint8_t ch);         // int 21h AH=06h: host console + teletype
    uint32_t dos_get_vector(uint8_t number);  // AH=35h: segment << 16 | offset
    void dos_set_vector(uint8_t number, uint32_t segment_offset);  // AH=25h
    [[noreturn]] void dos_terminate(uint8_t code);                 // AH=4Ch: throws ProgramEnd

    // ---- host side ------------------------------------------------------------------
    // The keyboard is to send a scan-code byte. It arrives at the next move of the clock or
    // read of the key port, once the byte before has been read and a byte time has passed.
    void deliver_key_byte(uint8_t byte);
    void set_key_script(std::vector<KeyScriptEntry> script);
    uint64_t key_port_reads() const;
    // Whether `byte` has reached port 60h in this run, from a key or the key script.
    bool key_byte_reached_port(uint8_t byte) const;
    // Every byte that reached port 60h in this run, in order, with the read that met it.
    const std::vector<KeyReceipt>& key_receipts() const { return keyboard_.receipts(); }
    // Whether the program ended itself through DOS (its exit, a run-time error), rather than
    // being ended from outside.
    bool terminated() const { return terminated_; }
    uint64_t now_ns() const;
    // One refresh of the display as the registers last timed it (about 14.27 ms, 70 Hz, in the
    // programs' modes).
    uint64_t refresh_period_ns() const;
    // Moves the clock on (never back) and reports each completed refresh; with a speed, the
    // counted operations go on from there.
    void advance_to(uint64_t ns);
    // At most `ops_per_ms` counted operations per emulated millisecond: each moves the clock on
    // by 1/ops_per_ms ms. 0, the power-on state: unlimited, time moves only with retrace waits
    // and the host.
    void set_speed(uint64_t ops_per_ms);
    uint64_t speed() const { return speed_; }
    // The picture for a screenshot: the current scan-out in a graphics mode, else the one
    // taken just before the last switch away from a graphics mode. False when there is none.
    bool graphics_picture(Frame& out);
    void scan_out(Frame& out);  // the display as the registers show it now

    // Read-only views for tests and tools.
    const Vga& vga() const { return vga_; }
    const SystemMemory& system_memory() const { return memory_; }

    static constexpr uint8_t console_colour = 0x07;     // DOS writes the console in colour 7
    static constexpr int turn_interval = 4096;          // platform calls between host turns
    static constexpr uint32_t idle_after_reads = 1000;  // key-port-only reads before idling

  private:
    // Every port access, BIOS call and video memory access: counted, and now and then the
    // host's turn; with a speed, also whenever another emulated millisecond has been computed.
    void platform_call() {
        count_operations();
        if (--turn_countdown_ == 0 || counted_operations >= next_speed_step_) take_turn();
    }
    void take_turn();
    // With a speed: the clock to the time the operations counted since the anchor have taken.
    void clock_to_operations();
    // With a speed: the operations from here on are counted from the clock as it stands.
    void anchor_clock();
    void sync_timing();
    void advance_clock(uint64_t ns);
    void move_clock(uint64_t ns);  // to a later time, reporting each refresh on the way
    void store_byte(uint16_t segment, uint16_t offset, uint8_t value);
    uint8_t read_status_port();
    uint8_t read_key_port();
    void serve_keyboard();

    // The one machine is a static, zero before its constructor runs: memory and frames are
    // left to be touched as they are used.
    Machine();

    Vga vga_{already_zero};
    SystemMemory memory_{already_zero};
    VideoBios bios_{vga_, memory_};
    KeyboardController keyboard_;
    BiosTimer timer_;
    VgaClock clock_;
    HostLink* link_ = nullptr;

    uint64_t now_ns_ = 0;
    uint64_t frame_number_ = 0;
    bool interrupts_enabled_ = true;
    int turn_countdown_ = turn_interval;
    uint64_t speed_ = 0;  // counted operations per emulated ms, 0: unlimited
    uint64_t anchor_ns_ = 0;
    uint64_t anchor_ops_ = 0;
    uint64_t next_speed_step_ = UINT64_MAX;      // the count at which the next ms is complete
    uint64_t retrace_wait_op_ = UINT64_MAX - 1;  // the count when the last retrace wait ended
    uint64_t last_key_read_op_ = 0;
    uint32_t key_reads_in_a_row_ = 0;

    // A plain static rather than a function-local one: the_pc() sits on every video memory
    // access. Nothing reaches it before main(), and the ROM font it loads is constant-initialised.
    static Machine the_one_;
    friend Machine& the_pc();

    Frame frame_{already_zero};  // scratch for frame_ready
    Frame picture_{
        already_zero};  // the last graphics display, captured at the mode set that left it
    bool has_picture_ = false;
    bool terminated_ = false;
};

// The one machine there is.
inline Machine& the_pc() {
    return Machine::the_one_;
}

}  // namespace pc
