#include "host/web/picture_placement.hpp"

#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE const int* dosvga_fit_picture(int picture_width, int picture_height,
                                                              int area_width, int area_height) {
    static int placed[7];
    const host::Placement p =
        host::fit_picture(picture_width, picture_height, area_width, area_height);
    placed[0] = p.x;
    placed[1] = p.y;
    placed[2] = p.width;
    placed[3] = p.height;
    placed[4] = p.repeat_x;
    placed[5] = p.repeat_y;
    placed[6] = p.exact ? 1 : 0;
    return placed;
}
