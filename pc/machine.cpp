#include "pc/machine.hpp"

#include "pc/bios_keyboard.hpp"
#include "pc/rom.hpp"
#include "pc/scan_out.hpp"

namespace pc {

namespace {
constexpr uint32_t video_window_start = 0xA0000, video_window_size = 0x20000;
constexpr uint16_t keyboard_data_port = 0x60;
}  // namespace

Machine::Machine() {
    reset();
}

Machine Machine::the_one_;

void Machine::reset() {
    vga_.reset();
    memory_.clear_ram();
    load_rom(memory_);
    load_power_on_vectors(memory_);
    bios_keyboard_reset(memory_);
    timer_.reset(memory_);
    keyboard_.reset();
    link_ = nullptr;
    now_ns_ = 0;
    frame_number_ = 0;
    interrupts_enabled_ = true;
    turn_countdown_ = turn_interval;
    speed_ = 0;
    anchor_clock();
    retrace_wait_op_ = UINT64_MAX - 1;
    last_key_read_op_ = 0;
    key_reads_in_a_row_ = 0;
    has_picture_ = false;
    terminated_ = false;
    bios_.set_mode(0x03);
    sync_timing();
}

uint64_t Machine::refresh_period_ns() const {
    return clock_.timing().frame_ns();
}

void Machine::attach(HostLink* link) {
    link_ = link;
}

void Machine::take_turn() {
    turn_countdown_ = turn_interval;
    if (speed_ != 0) clock_to_operations();
    if (link_ != nullptr) link_->service(now_ns_);
}

// Whole milliseconds and the remainder apart, so that nothing overflows and nothing drifts:
// the clock stands at anchor + operations * 10^6 / speed ns, rounded down.
void Machine::clock_to_operations() {
    constexpr uint64_t ns_per_ms = 1'000'000;
    const uint64_t done = counted_operations - anchor_ops_;
    const uint64_t whole_ms = done / speed_;
    next_speed_step_ = anchor_ops_ + (whole_ms + 1) * speed_;
    uint64_t ns = anchor_ns_ + whole_ms * ns_per_ms + done % speed_ * ns_per_ms / speed_;
    // The operation after a retrace wait runs in the state the wait reached: on a slow machine
    // one operation outlasts the retrace, and a program polling for it would never see it.
    if (counted_operations == retrace_wait_op_ + 1) {
        const uint64_t edge = clock_.next_retrace_edge(now_ns_);
        if (edge != VgaClock::never && ns >= edge) ns = edge - 1;
    }
    advance_clock(ns);
}

void Machine::anchor_clock() {
    anchor_ns_ = now_ns_;
    anchor_ops_ = counted_operations;
    next_speed_step_ = speed_ != 0 ? anchor_ops_ + speed_ : UINT64_MAX;
}

void Machine::set_speed(uint64_t ops_per_ms) {
    speed_ = ops_per_ms;
    anchor_clock();
}

void Machine::sync_timing() {
    if (vga_.take_timing_change()) clock_.retime(VgaTiming::from(vga_.regs()), now_ns_);
}

void Machine::advance_clock(uint64_t ns) {
    sync_timing();
    if (ns > now_ns_) move_clock(ns);
    // What the keyboard sends arrives where the clock has come to, after a jump too: a byte
    // typed while the program waited is not over before the program looks.
    keyboard_.send_due(now_ns_);
    serve_keyboard();
}

void Machine::move_clock(uint64_t ns) {
    for (uint64_t start = clock_.next_retrace_start(now_ns_); start <= ns;
         start = clock_.next_retrace_start(now_ns_)) {
        now_ns_ = start;
        ++frame_number_;
        if (link_ != nullptr) {
            pc::scan_out(vga_, frame_number_, frame_);
            link_->frame_ready(frame_, now_ns_);
        }
    }
    now_ns_ = ns;
    timer_.advance(now_ns_, interrupts_enabled_, memory_);
}

// ---- CPU side ---------------------------------------------------------------------------

uint8_t Machine::in(uint16_t port) {
    platform_call();
    if (port == keyboard_data_port) return read_key_port();
    if (port == vga_.status_port()) return read_status_port();
    return vga_.read_port(port);
}

// The retrace bit cannot change before its next edge, so one read waits for it.
uint8_t Machine::read_status_port() {
    if (speed_ != 0) clock_to_operations();
    sync_timing();
    const uint8_t value = vga_.read_input_status(clock_.status_bits(now_ns_));
    const uint64_t edge = clock_.next_retrace_edge(now_ns_);
    if (edge != VgaClock::never) {
        if (link_ != nullptr) link_->wait_until(edge);
        advance_clock(edge);
        anchor_clock();
        retrace_wait_op_ = counted_operations;
    }
    return value;
}

uint8_t Machine::read_key_port() {
    // Consecutive when no other counted operation came between this read and the last.
    const uint64_t op = counted_operations;
    key_reads_in_a_row_ = op == last_key_read_op_ + 1 ? key_reads_in_a_row_ + 1 : 0;
    last_key_read_op_ = op;
    const uint8_t byte = keyboard_.read(now_ns_);
    serve_keyboard();
    if (key_reads_in_a_row_ >= idle_after_reads) {
        key_reads_in_a_row_ = 0;
        if (link_ != nullptr) link_->idle(now_ns_);
    }
    return byte;
}

void Machine::out(uint16_t port, uint8_t value) {
    platform_call();
    vga_.write_port(port, value);
    sync_timing();
}

void Machine::out_word(uint16_t port, uint16_t value) {
    platform_call();
    vga_.write_port(port, static_cast<uint8_t>(value));
    vga_.write_port(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    sync_timing();
}

uint8_t Machine::read_byte(uint16_t segment, uint16_t offset) {
    platform_call();
    const uint32_t address = SystemMemory::linear(segment, offset);
    if (address - video_window_start < video_window_size) {
        return vga_.memory().cpu_read(address - video_window_start);
    }
    return memory_.read(address);
}

[[gnu::always_inline]] inline void Machine::store_byte(uint16_t segment, uint16_t offset,
                                                       uint8_t value) {
    const uint32_t address = SystemMemory::linear(segment, offset);
    if (address - video_window_start < video_window_size) {
        vga_.memory().cpu_write(address - video_window_start, value);
    } else {
        memory_.write(address, value);
    }
}

void Machine::write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    platform_call();
    store_byte(segment, offset, value);
}

void Machine::write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    platform_call();
    store_byte(segment, offset, static_cast<uint8_t>(value));
    store_byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::cli() {
    interrupts_enabled_ = false;
}

void Machine::sti() {
    interrupts_enabled_ = true;
    serve_keyboard();
    timer_.serve_pending(memory_);
}

// ---- BIOS and DOS services --------------------------------------------------------------

void Machine::bios_set_mode(uint8_t mode) {
    platform_call();
    if (vga_.regs().ac_mode_control().graphics() && find_video_mode(mode & 0x7F) != nullptr) {
        pc::scan_out(vga_, frame_number_, picture_);
        has_picture_ = true;
    }
    bios_.set_mode(mode);
    sync_timing();
}

void Machine::bios_write_pixel(uint8_t, uint16_t x, uint16_t y, uint8_t colour) {
    platform_call();
    bios_.write_pixel(x, y, colour);
}

void Machine::bios_teletype(uint8_t ch, uint8_t colour) {
    platform_call();
    bios_.teletype(ch, colour);
}

void Machine::dos_console_out(uint8_t ch) {
    platform_call();
    if (ch == 0xFF) return;  // DL = FFh asks for console input instead
    if (link_ != nullptr) link_->console_out(ch);
    bios_.teletype(ch, console_colour);
}

uint32_t Machine::dos_get_vector(uint8_t number) {
    platform_call();
    return memory_.read_dword(number * 4u);
}

void Machine::dos_set_vector(uint8_t number, uint32_t segment_offset) {
    platform_call();
    memory_.write_dword(number * 4u, segment_offset);
}

void Machine::dos_terminate(uint8_t code) {
    platform_call();
    if (speed_ != 0) clock_to_operations();  // the run ends when its last operation does
    terminated_ = true;
    throw ProgramEnd{code};
}

// ---- host side --------------------------------------------------------------------------

void Machine::serve_keyboard() {
    while (interrupts_enabled_ && keyboard_.take_interrupt()) {
        bios_keyboard_interrupt(memory_, keyboard_.handler_read());
    }
}

void Machine::deliver_key_byte(uint8_t byte) {
    keyboard_.deliver(byte);
}

void Machine::set_key_script(std::vector<KeyScriptEntry> script) {
    keyboard_.set_script(std::move(script));
}

uint64_t Machine::key_port_reads() const {
    return keyboard_.reads();
}

bool Machine::key_byte_reached_port(uint8_t byte) const {
    return keyboard_.has_received(byte);
}

uint64_t Machine::now_ns() const {
    return now_ns_;
}

void Machine::advance_to(uint64_t ns) {
    if (speed_ != 0) clock_to_operations();
    advance_clock(ns);
    anchor_clock();
}

bool Machine::graphics_picture(Frame& out) {
    if (vga_.regs().ac_mode_control().graphics()) {
        pc::scan_out(vga_, frame_number_, out);
        return true;
    }
    if (!has_picture_) return false;
    out = picture_;
    return true;
}

void Machine::scan_out(Frame& out) {
    pc::scan_out(vga_, frame_number_, out);
}

}  // namespace pc
