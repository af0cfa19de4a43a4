#pragma once
// Screenshots taken from the window: dosvga-001.png, dosvga-002.png, ... in a directory.
#include <filesystem>

namespace host {

// The name after the highest-numbered screenshot already in `directory`, so names sort in
// the order the shots were taken and none is overwritten.
std::filesystem::path next_shot_path(const std::filesystem::path& directory);

}  // namespace host
