// The window host is a plugin beside the programs: without it, or with a file there that is not
// it, a window cannot start; that is one line and exit status 2, and the other hosts never
// load it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/harness.hpp"
#include "tests/window_display.hpp"

namespace {

namespace fs = std::filesystem;

// A copy of the installed firead in a prefix of its own, with its plugin directory made.
fs::path program_in_own_prefix(const std::string& name) {
    const fs::path prefix = testsupport::temp_path(name);
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / DOSVGA_PLUGIN_DIR);
    fs::copy_file(testsupport::installed_path("firead"), prefix / "bin" / "firead");
    return prefix;
}

// A shared library that certainly exists here: the one this test's own std::terminate is in.
fs::path some_other_library() {
    Dl_info info{};
    const std::terminate_handler handler = std::terminate;
    EXPECT_NE(dladdr(reinterpret_cast<void*>(handler), &info), 0);
    return info.dli_fname;
}

struct BrokenPlugin {
    const char* name;
    std::function<void(const fs::path& plugin)> place;
};

TEST(WindowPlugin, MissingOrNotThePluginCannotStart) {
    const BrokenPlugin cases[] = {
        {"missing", [](const fs::path&) {}},
        {"not_a_library", [](const fs::path& plugin) { std::ofstream(plugin) << "not code\n"; }},
        {"another_library",
         [](const fs::path& plugin) { fs::copy_file(some_other_library(), plugin); }},
    };
    const e2e::VirtualDisplay display(640, 480);
    for (const BrokenPlugin& broken : cases) {
        SCOPED_TRACE(broken.name);
        const fs::path prefix = program_in_own_prefix(broken.name);
        broken.place(prefix / DOSVGA_PLUGIN_DIR / "window-host.so");
        const fs::path shot = prefix / "shot.png";
        const auto result = testsupport::run_executable((prefix / "bin" / "firead").string(),
                                                        {{"DOSVGA_HOST", "window"},
                                                         {"DISPLAY", display.name()},
                                                         {"DOSVGA_SHOT", shot.string()}});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("firead: window host: ", 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_FALSE(fs::exists(shot));
    }
}

// A run without a window needs no plugin, and the program itself does not bring SDL2 along.
TEST(WindowPlugin, OtherHostsNeedNoPluginNorSdl) {
    const fs::path prefix = program_in_own_prefix("no_plugin");
    const auto result =
        testsupport::run_executable((prefix / "bin" / "firead").string(),
                                    {{"DOSVGA_HOST", "headless"}, {"DOSVGA_KEYS", "100:01"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const auto libraries =
        testsupport::run_executable("/usr/bin/ldd", {}, {testsupport::installed_path("firead")});
    EXPECT_EQ(libraries.exit_code, 0);
    EXPECT_NE(libraries.out.find("libc.so"), std::string::npos) << libraries.out;
    EXPECT_EQ(libraries.out.find("SDL"), std::string::npos) << libraries.out;
}

}  // namespace
