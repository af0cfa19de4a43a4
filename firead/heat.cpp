#include "firead/heat.hpp"

#include "firead/memory_image.hpp"

namespace firead {

void clear_heat_grid() {
    for (uint16_t& cell : HeatGrid) cell = 0;
}

// Centre cells are those of rows 1-54; each result goes one row up, into rows 0-53.
// In place over the linear index: the store for p lands 80 cells back, behind every later read,
// so each result sees only values from before the step. Neighbours cross row ends on purpose.
void fire_step() {
    for (uint16_t p = grid_columns; p < (fuel_row + 1) * grid_columns; ++p) {
        const auto sum = static_cast<uint16_t>(HeatGrid[p - 1u] + HeatGrid[p] + HeatGrid[p + 1u] +
                                               HeatGrid[p + grid_columns]);
        const auto average = static_cast<uint16_t>(sum >> 2);
        HeatGrid[p - grid_columns] = average > 3 ? static_cast<uint16_t>(average - 3) : 0;
    }
}

void refill_fuel() {
    uint16_t fuel = 0;
    for (uint16_t c = 0; c < grid_columns; ++c) {
        if (fire_random(10) < 3) fuel = static_cast<uint16_t>(fire_random(2) * full_heat);
        HeatGrid[fuel_row * grid_columns + c] = fuel;
        HeatGrid[(fuel_row + 1) * grid_columns + c] = fuel;
    }
}

uint16_t fire_random(uint16_t n) {
    fire_seed = (fire_seed << 7) + fire_seed + 0x361962E9u;
    return static_cast<uint16_t>((fire_seed >> 16) % n);
}

}  // namespace firead
