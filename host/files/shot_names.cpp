#include "host/files/shot_names.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {
namespace {

constexpr std::string_view prefix = "dosvga-";
// Longer numbers could overflow; no run takes that many shots.
constexpr size_t max_digits = 18;

// The number of a name like dosvga-042.png (`ending` ".png"), 0 for any other name.
unsigned long shot_number(std::string_view name, std::string_view ending) {
    if (name.size() <= prefix.size() + ending.size() || !name.starts_with(prefix) ||
        !name.ends_with(ending)) {
        return 0;
    }
    const std::string digits(
        name.substr(prefix.size(), name.size() - prefix.size() - ending.size()));
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > max_digits) {
        return 0;
    }
    return std::stoul(digits);
}

}  // namespace

unsigned long next_shot_number(const std::filesystem::path& directory, std::string_view ending) {
    unsigned long highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        highest = std::max(highest, shot_number(entry.path().filename().string(), ending));
    }
    return highest + 1;
}

std::string shot_name(unsigned long number, std::string_view ending) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03lu", number);
    std::string name(prefix);
    name += digits;
    name += ending;
    return name;
}

std::string name_new_shot(OutputFile& file, unsigned long first, std::string_view ending) {
    for (unsigned long number = first;; ++number) {
        std::string name = shot_name(number, ending);
        if (file.commit_new(name)) return name;
    }
}

}  // namespace host
