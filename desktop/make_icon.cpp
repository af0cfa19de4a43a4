// make_icon PICTURE.png ICON.png SIZE: a program's menu icon from its indexed picture.
#include <cstdio>
#include <exception>
#include <string>

#include "desktop/program_icon.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon PICTURE.png ICON.png SIZE\n");
        return 2;
    }
    try {
        const host::IndexedImage picture = host::read_indexed_png(argv[1]);
        desktop::write_rgba_png(desktop::program_icon(picture, std::stoi(argv[3])), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
