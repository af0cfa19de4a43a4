#pragma once
// Where in the program a call came from, as a segment and an offset. The address is taken
// relative to the start of the executable's image, so that it is the same from run to run
// whatever address the loader chose; the image is counted in segments of 64 KB from its start.
#include <cstdint>

struct FaultLocation {
    uint16_t segment;
    uint16_t offset;
};

FaultLocation fault_location(uintptr_t code_address);
