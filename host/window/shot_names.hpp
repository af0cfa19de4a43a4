#pragma once
// Screenshots taken from the window: dosvga-001.png, dosvga-002.png, ... in a directory.
#include <filesystem>
#include <string>

#include "host/files/output_file.hpp"

namespace host {

// The number after the highest-numbered screenshot listed in `directory`, so that names sort
// in the order the shots were taken; 1 when none is listed or the directory cannot be listed.
unsigned long next_shot_number(const std::filesystem::path& directory);

// dosvga-NNN.png, at least three digits.
std::string shot_name(unsigned long number);

// Gives the finished screenshot `file` (made OutputFile::InDirectory) the name of the first
// number from `first` on that is free; a file already there is never replaced, listed or not.
// Returns the name; throws std::runtime_error as OutputFile does.
std::string name_new_shot(OutputFile& file, unsigned long first);

}  // namespace host
