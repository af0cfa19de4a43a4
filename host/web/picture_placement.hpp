#pragma once
// The window's picture fit, for the page's layout code.
#include "host/picture/picture_fit.hpp"

extern "C" {
// Where a `picture_width` x `picture_height` picture goes in an area of the given size, in
// device pixels: x, y, width, height, repeat_x, repeat_y, exact (0 or 1), seven ints that stay
// valid until the next call.
const int* dosvga_fit_picture(int picture_width, int picture_height, int area_width,
                              int area_height);
}
