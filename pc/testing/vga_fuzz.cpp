// libFuzzer entry: arbitrary operations on the machine, then scan-out.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/testing/machine_exerciser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto frame = std::make_unique<pc::Frame>();
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    pc::ByteSource source(data, size);
    if (!pc::exercise(machine, source, *frame)) __builtin_trap();
    return 0;
}
