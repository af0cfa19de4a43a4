#pragma once
// What the run-time's tests share: readable Real6 values, and a run on the emulated PC that
// catches the program's end and keeps what it wrote to the console.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/runtime/real6.hpp"
#include "pc/host_link.hpp"
#include "pc/machine.hpp"

inline void PrintTo(const Real6& value, std::ostream* out) {
    char text[24];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", value.bytes[0],
                  value.bytes[1], value.bytes[2], value.bytes[3], value.bytes[4], value.bytes[5]);
    *out << text;
}

namespace runtime_test {

constexpr Real6 power_of_two(int power) {
    return Real6{{static_cast<uint8_t>(129 + power), 0, 0, 0, 0, 0}};
}

constexpr Real6 negative(Real6 value) {
    value.bytes[5] ^= 0x80;
    return value;
}

class ConsoleCapture : public pc::HostLink {
  public:
    void frame_ready(const pc::Frame&, uint64_t) override {}
    void service(uint64_t) override {}
    void wait_until(uint64_t) override {}
    void idle(uint64_t) override {}
    void console_out(uint8_t byte) override { text.push_back(static_cast<char>(byte)); }

    std::string text;
};

struct Ending {
    std::optional<int> code;  // empty when the body returned
    std::string console;
};

// Runs `body` on a freshly reset PC, as the launcher would.
inline Ending run_on_pc(const std::function<void()>& body) {
    ConsoleCapture console;
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    machine.attach(&console);
    Ending ending;
    try {
        body();
    } catch (const pc::ProgramEnd& end) {
        ending.code = end.code;
    }
    machine.attach(nullptr);
    ending.console = console.text;
    return ending;
}

}  // namespace runtime_test
