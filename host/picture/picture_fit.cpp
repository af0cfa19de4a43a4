#include "host/picture/picture_fit.hpp"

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

// Where the desktop's size is not known: small enough for any screen of today.
constexpr WindowSize assumed_desktop{1024, 768};

WindowSize largest_four_by_three(int width, int height) {
    const long wide = static_cast<long>(width) * 3;
    const long tall = static_cast<long>(height) * 4;
    return wide <= tall ? WindowSize{width, static_cast<int>(wide / 4)}
                        : WindowSize{static_cast<int>(tall / 3), height};
}

}  // namespace

WindowSize window_size_for(int picture_width, int desktop_width, int desktop_height) {
    if (desktop_width <= 0 || desktop_height <= 0) {
        desktop_width = assumed_desktop.width;
        desktop_height = assumed_desktop.height;
    }
    if (picture_width <= 0) return largest_four_by_three(desktop_width, desktop_height);
    // k times the picture's width across, and three quarters of that down.
    const long times = std::min(static_cast<long>(desktop_width) / picture_width,
                                4L * desktop_height / (3L * picture_width));
    const auto height = static_cast<int>(3 * picture_width * times / 4);
    // A whole-number size that would leave the window under two thirds of the height is too
    // small a window: the largest 4:3 area, fitted sharply, shows more of the picture.
    if (times < 1 || 3L * height < 2L * desktop_height) {
        return largest_four_by_three(desktop_width, desktop_height);
    }
    return {static_cast<int>(picture_width * times), height};
}

Placement fit_picture(int picture_width, int picture_height, int window_width, int window_height) {
    if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) {
        return {};
    }
    const auto [fill_width, fill_height] = largest_four_by_three(window_width, window_height);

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
