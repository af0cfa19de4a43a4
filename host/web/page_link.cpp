#include "host/web/page_link.hpp"

#include <emscripten.h>

namespace host::web {
namespace {

// clang-format off
EM_JS(int, js_setting_size, (const char* name), {
    return lengthBytesUTF8(Module.page.settings[UTF8ToString(name)]);
});

EM_JS(void, js_setting, (const char* name, char* text, int size), {
    stringToUTF8(Module.page.settings[UTF8ToString(name)], text, size);
});

EM_JS(int, js_next_key, (char* code, int size), {
    const key = Module.page.nextKey();
    if (!key) return -1;
    stringToUTF8(key.code, code, size);
    return key.pressed ? 1 : 0;
});

EM_JS(int, js_next_request, (), {
    return Module.page.nextRequest();
});

EM_JS(void, js_state, (const char* title), {
    Module.page.state(UTF8ToString(title));
});

EM_ASYNC_JS(void, js_wait, (double ms, int wake_on_key), {
    await Module.page.wait(ms, wake_on_key !== 0);
});

EM_JS(void, js_refresh, (), {
    Module.page.refresh();
});

EM_JS(void, js_area, (int* size), {
    const area = Module.page.area();
    HEAP32[size >> 2] = area.width;
    HEAP32[(size >> 2) + 1] = area.height;
});

EM_JS(void, js_place_canvas, (int width, int height, int x, int y, int shown_width,
                              int shown_height, int exact), {
    Module.page.placeCanvas(width, height, x, y, shown_width, shown_height, exact !== 0);
});

// The canvas's pixels are read where they are, through an ImageData made anew only when they
// move (or the module's memory grows).
EM_JS(void, js_paint, (const uint32_t* pixels, int width, int height, const int* bands,
                       int count), {
    let image = Module.canvasImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                              width, height);
        Module.canvasImage = image;
    }
    Module.page.paint(image, HEAP32.subarray(bands >> 2, (bands >> 2) + 2 * count));
});

EM_JS(int, js_wants_shot, (), {
    return Module.page.wantsShot() ? 1 : 0;
});

EM_JS(void, js_shot, (const uint8_t* pixels, int width, int height, const uint8_t* palette,
                      int colours, int phys_x, int phys_y), {
    Module.page.shot({
        width: width,
        height: height,
        pixels: HEAPU8.slice(pixels, pixels + width * height),
        palette: HEAPU8.slice(palette, palette + colours * 3),
        physX: phys_x,
        physY: phys_y,
    });
});

EM_JS(void, js_console, (int byte), {
    Module.page.console(byte);
});

EM_JS(void, js_problem, (const char* line), {
    Module.page.problem(UTF8ToString(line));
});

EM_JS(void, js_replay, (const char* text), {
    Module.page.replay(UTF8ToString(text));
});

EM_JS(void, js_ended, (int code), {
    Module.page.ended(code);
});
// clang-format on

}  // namespace

std::string page_setting(const char* name) {
    std::string text(static_cast<size_t>(js_setting_size(name)), '\0');
    js_setting(name, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

bool next_page_key(PageKey& key) {
    char code[32] = {};
    const int pressed = js_next_key(code, sizeof code);
    if (pressed < 0) return false;
    key.code = code;
    key.pressed = pressed != 0;
    return true;
}

bool next_page_request(int& request) {
    request = js_next_request();
    return request >= 0;
}

void page_state(const std::string& title) {
    js_state(title.c_str());
}

void page_wait(double ms, bool wake_on_key) {
    js_wait(ms, wake_on_key ? 1 : 0);
}

void page_refresh() {
    js_refresh();
}

PageArea page_area() {
    int size[2] = {};
    js_area(size);
    return {size[0], size[1]};
}

void page_place_canvas(int width, int height, const Placement& at) {
    js_place_canvas(width, height, at.x, at.y, at.width, at.height, at.exact ? 1 : 0);
}

void page_paint(const uint32_t* pixels, int width, int height, const std::vector<Band>& bands) {
    std::vector<int> lines;  // y and height of each band, one after the other
    lines.reserve(2 * bands.size());
    for (const Band& band : bands) lines.insert(lines.end(), {band.y, band.height});
    js_paint(pixels, width, height, lines.data(), static_cast<int>(bands.size()));
}

bool page_wants_shot() {
    return js_wants_shot() != 0;
}

void page_shot(const IndexedImage& picture) {
    js_shot(picture.pixels.data(), picture.width, picture.height, picture.palette[0].data(),
            picture.palette_size, static_cast<int>(picture.phys_x),
            static_cast<int>(picture.phys_y));
}

void page_console(uint8_t byte) {
    js_console(byte);
}

void page_problem(const std::string& line) {
    js_problem(line.c_str());
}

void page_replay(const std::string& text) {
    js_replay(text.c_str());
}

void page_ended(int code) {
    js_ended(code);
}

}  // namespace host::web
