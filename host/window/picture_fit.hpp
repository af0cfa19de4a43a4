#pragma once
// Where a picture goes in a window: shown at 4:3 as a VGA monitor shows every mode, centred,
// as sharp as the window allows.
namespace host {

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;  // destination in the window, in pixels
    // Whole-number enlargement by pixel repetition; the rest, if any, is interpolated.
    int repeat_x = 1, repeat_y = 1;
    bool exact = false;  // the destination is the repeated picture itself: nothing interpolated
};

Placement fit_picture(int picture_width, int picture_height, int window_width, int window_height);

}  // namespace host
