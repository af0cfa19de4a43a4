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

struct WindowSize {
    int width = 0, height = 0;
};

// The window a picture `picture_width` pixels wide opens at: its largest whole-number 4:3
// enlargement (1280 x 960 for 640 across, 1600 x 1200 for 320) that fits the desktop's usable
// area, or the largest 4:3 area there when that enlargement would be under two thirds of the
// area's height (or not even one time fits). An unknown desktop (zero or less) counts as
// 1024 x 768.
WindowSize window_size_for(int picture_width, int desktop_width, int desktop_height);

}  // namespace host
