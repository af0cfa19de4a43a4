#pragma once
// Writing cells to the terminal in as few bytes as give exactly the same picture. A cell is two
// pixels, upper and lower; it can be drawn as an upper half block (foreground over background),
// a lower half block (background over foreground), or where both pixels are one colour as a
// space (background only) or a full block (foreground only). Which one costs least depends on
// the colours the terminal is already drawing in, and what it leaves them at matters to the
// cell painted next, so each cell's glyph is chosen with the next one's in view.
#include <string>

#include "host/terminal/cell_picture.hpp"

namespace host {

// The bytes that turn `shown` into `next` on the terminal, one synchronized update; cells that
// did not change are not written. An empty `shown` (or one of another size or place) redraws
// all, after erasing the screen in black where the grid does not fill it.
std::string paint_cells(const CellGrid& shown, const CellGrid& next, ColourDepth depth);

}  // namespace host
