#pragma once
// What the user takes while a program runs, numbered in a directory: the window's screenshots
// (dosvga-001.png, dosvga-002.png, ...) and the recordings made with a key (dosvga-001.webp, ...),
// each kind counted by its own ending.
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files/output_file.hpp"

namespace host {

// The number after the highest-numbered name ending in `ending` (".png") listed in `directory`, so
// that names sort in the order they were taken; 1 when none is listed or the directory cannot be
// listed.
unsigned long next_shot_number(const std::filesystem::path& directory, std::string_view ending);

// dosvga-NNN and `ending`, at least three digits.
std::string shot_name(unsigned long number, std::string_view ending);

// Gives the finished `file` (made OutputFile::InDirectory) the name of the first number from
// `first` on that is free; a file already there is never replaced, listed or not. Returns the
// name; throws std::runtime_error as OutputFile does.
std::string name_new_shot(OutputFile& file, unsigned long first, std::string_view ending);

}  // namespace host
