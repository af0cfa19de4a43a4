#include "host/window/picture_fit.hpp"

#include <algorithm>
#include <numeric>

namespace host {
namespace {

Placement centred(int width, int height, int window_width, int window_height) {
    Placement p;
    p.width = width;
    p.height = height;
    p.x = (window_width - width) / 2;
    p.y = (window_height - height) / 2;
    return p;
}

}  // namespace

Placement fit_picture(int picture_width, int picture_height, int window_width, int window_height) {
    if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) {
        return {};
    }
    // The largest 4:3 area of the window.
    const long wide = static_cast<long>(window_width) * 3;
    const long tall = static_cast<long>(window_height) * 4;
    const int fill_width = wide <= tall ? window_width : static_cast<int>(tall / 3);
    const int fill_height = wide <= tall ? static_cast<int>(wide / 4) : window_height;

    // Repetition steps that keep 4:3 exactly: across : down = 4h : 3w in lowest terms
    // (5 : 6 for 320 x 200, 1 : 1 for 640 x 480).
    const long across = 4L * picture_height;
    const long down = 3L * picture_width;
    const long divisor = std::gcd(across, down);
    const long step_x = across / divisor;
    const long step_y = down / divisor;
    const long times = std::min(window_width / (picture_width * step_x),
                                window_height / (picture_height * step_y));
    // A whole-number size is preferred while it loses no more than a sixth of the height.
    if (times >= 1 && picture_height * step_y * times * 6 >= 5L * fill_height) {
        Placement p =
            centred(static_cast<int>(picture_width * step_x * times),
                    static_cast<int>(picture_height * step_y * times), window_width, window_height);
        p.repeat_x = static_cast<int>(step_x * times);
        p.repeat_y = static_cast<int>(step_y * times);
        p.exact = true;
        return p;
    }
    Placement p = centred(fill_width, fill_height, window_width, window_height);
    p.repeat_x = std::max(1, fill_width / picture_width);
    p.repeat_y = std::max(1, fill_height / picture_height);
    p.exact = false;
    return p;
}

}  // namespace host
