#pragma once
// What the module asks of the page it runs in (dosvga.js); each call is one JavaScript function
// of the page's `page` object.
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/indexed_png.hpp"
#include "host/picture/picture_scaler.hpp"

namespace host::web {

struct PageKey {
    std::string code;  // KeyboardEvent.code
    bool pressed = false;
};

// The address's setting `name` ("keys", "speed", "replay"), whole (a NUL in it kept); empty
// when not given.
std::string page_setting(const char* name);
// The next key event the picture received, if any.
bool next_page_key(PageKey& key);
// The next speed request made by the page's buttons or keys (a SpeedRequest), if any.
bool next_page_request(int& request);
// The program, its speed and whether it is paused, for the page to show.
void page_state(const std::string& title);
// Gives the browser its turn for `ms` milliseconds (0: just a turn); with `wake_on_key`, a key
// event ends the wait early. The program's stack is kept meanwhile.
void page_wait(double ms, bool wake_on_key);
// A refresh completed (shown or not: it may repeat the picture before it).
void page_refresh();
// The size of the page's picture area, in device pixels.
struct PageArea {
    int width = 0, height = 0;
};
PageArea page_area();
// The canvas is `width` x `height` pixels, shown at `at` in the picture area (device pixels),
// its pixels repeated exactly where `at.exact`, otherwise one to one.
void page_place_canvas(int width, int height, const Placement& at);
// The canvas's `bands` changed: its RGBA `pixels`, `width` x `height`, are painted there.
void page_paint(const uint32_t* pixels, int width, int height, const std::vector<Band>& bands);
// Whether the page asks for a fresh screenshot (until it gets one).
bool page_wants_shot();
// The screenshot picture, for the page to encode as PNG.
void page_shot(const IndexedImage& picture);
// One byte of the program's console.
void page_console(uint8_t byte);
// A one-line problem to show (a refused setting, a failed host).
void page_problem(const std::string& line);
// What the run took from outside, as DOSVGA_REPLAY_SAVE writes it, for the page's link to it.
void page_replay(const std::string& text);
// The program ended with `code`.
void page_ended(int code);

}  // namespace host::web
