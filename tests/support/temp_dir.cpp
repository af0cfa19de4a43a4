// Per-test scratch files under the build tree, kept after the run for inspection, and what
// files hold.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/harness.hpp"

namespace testsupport {

std::string temp_path(const std::string& leaf) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    for (char& c : name) {
        if (c == '/') c = '_';  // parameterised test names
    }
    const std::filesystem::path dir = std::filesystem::path(DOSVGA_TEST_TEMP) / name;
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / leaf;
    std::filesystem::remove_all(path);
    return path.string();
}

std::string file_contents(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace testsupport
