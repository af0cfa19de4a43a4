#include "host/picture/indexed_png.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace host {
namespace {

struct PngFailure {
    std::string message;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// As libpng's own, but a failed write is reported with its reason (a full disk, say).
void write_data(png_structp png, png_bytep data, size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length) {
        png_error(png, std::strerror(errno));
    }
}

void flush_data(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) {
        png_error(png, std::strerror(errno));
    }
}

// libpng reports errors by longjmp: whatever has a destructor is made before setjmp.
bool write_stream(std::FILE* file, const IndexedImage& image, PngPacking packing,
                  PngFailure& failure) {
    std::vector<png_color> palette(static_cast<size_t>(image.palette_size));
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        // libpng takes non-const row pointers but only reads them when writing.
        rows[y] = const_cast<png_bytep>(image.pixels.data() + y * static_cast<size_t>(image.width));
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        failure.message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, write_data, flush_data);
    if (packing == PngPacking::smallest) {
        // An enlarged picture's repeated rows filtered Up are all zeros; libpng's choice of
        // filter for each row costs more time and packs less.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, Z_BEST_COMPRESSION);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), image.palette_size);
    if (image.phys_x != 0 && image.phys_y != 0) {
        png_set_pHYs(png, info, image.phys_x, image.phys_y, PNG_RESOLUTION_UNKNOWN);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// As for writing: nothing with a destructor is made after setjmp.
bool read_stream(std::FILE* file, IndexedImage& picture, PngFailure& failure) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        failure.message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_error(png, "not an 8-bit indexed PNG");
    }
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    picture.palette_size = count;
    for (int i = 0; i < count; ++i) {
        picture.palette[static_cast<size_t>(i)] = {colours[i].red, colours[i].green,
                                                   colours[i].blue};
    }
    png_uint_32 across = 0, down = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &across, &down, &unit)) {
        picture.phys_x = across;
        picture.phys_y = down;
    }
    png_bytepp read_rows = png_get_rows(png, info);
    const auto width = static_cast<size_t>(picture.width);
    picture.pixels.resize(width * static_cast<size_t>(picture.height));
    for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
        std::copy(read_rows[y], read_rows[y] + width,
                  picture.pixels.begin() + static_cast<long>(y * width));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

void write_indexed_png(const IndexedImage& image, OutputFile& file) {
    if (image.width <= 0 || image.height <= 0 || image.palette_size < 1 ||
        image.palette_size > 256 ||
        image.pixels.size() !=
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        file.fail("not a valid indexed picture");
    }
    const int fd = dup(file.fd());
    std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        if (fd >= 0) close(fd);
        file.fail(std::strerror(error));
    }
    PngFailure failure;
    const bool written = write_stream(stream, image, PngPacking::usual, failure);
    const int flush_error = std::fflush(stream) != 0 ? errno : 0;
    const int close_error = std::fclose(stream) != 0 ? errno : 0;
    if (!written) file.fail(failure.message);
    if (flush_error != 0 || close_error != 0) {
        file.fail(std::strerror(flush_error != 0 ? flush_error : close_error));
    }
}

// For the terminal's pictures, which Windows builds without (and its C library has no
// open_memstream).
#ifndef _WIN32
std::string indexed_png_bytes(const IndexedImage& image, PngPacking packing) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) throw std::runtime_error("out of memory for a PNG");
    PngFailure failure;
    const bool written = write_stream(stream, image, packing, failure);
    std::fclose(stream);
    std::string bytes(buffer, size);
    std::free(buffer);
    if (!written) throw std::runtime_error("PNG: " + failure.message);
    return bytes;
}
#endif

void write_indexed_png(const IndexedImage& image, const std::string& path) {
    OutputFile file(path, path);
    write_indexed_png(image, file);
    file.commit();
    file.deliver();
}

IndexedImage read_indexed_png(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    IndexedImage image;
    PngFailure failure;
    if (!read_stream(file.get(), image, failure)) {
        throw std::runtime_error("cannot read " + path + ": " + failure.message);
    }
    return image;
}

}  // namespace host
