// The window host is a plugin beside the programs: without it, or with a file there that is not
// it (another library, the plugin cut short, a pipe), a window cannot start; that is one line
// and exit status 2, and the other hosts never load it. The WebP and MP4 recorders beside it
// likewise.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "tests/support/harness.hpp"
#include "tests/support/window_display.hpp"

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

// The first `length` bytes of the installed plugin (counted from its end where negative).
std::function<void(const fs::path&)> plugin_cut_to(long length,
                                                   const char* name = "window-host.so") {
    return [length, name](const fs::path& plugin) {
        const std::string whole = testsupport::file_contents(
            (fs::path(testsupport::installed_path("firead")).parent_path() / ".." /
             DOSVGA_PLUGIN_DIR / name)
                .string());
        ASSERT_GT(whole.size(), 50'000U);
        std::ofstream(plugin, std::ios::binary)
            << whole.substr(0, length >= 0 ? static_cast<size_t>(length) : whole.size() + length);
    };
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
        // Cut in its ELF header, in its program headers, in the code it maps, in the section
        // headers at its end.
        {"cut_to_40_bytes", plugin_cut_to(40)},
        {"cut_to_100_bytes", plugin_cut_to(100)},
        {"cut_to_1000_bytes", plugin_cut_to(1000)},
        {"cut_to_50000_bytes", plugin_cut_to(50'000)},
        {"last_byte_cut", plugin_cut_to(-1)},
        {"a_pipe", [](const fs::path& plugin) { ASSERT_EQ(mkfifo(plugin.c_str(), 0600), 0); }},
    };
    const e2e::VirtualDisplay display(640, 480);
    for (const BrokenPlugin& broken : cases) {
        SCOPED_TRACE(broken.name);
        const fs::path prefix = program_in_own_prefix(broken.name);
        broken.place(prefix / DOSVGA_PLUGIN_DIR / "window-host.so");
        const fs::path shot = prefix / "shot.png";
        // A run the plugin did start would end at once.
        testsupport::Process firead((prefix / "bin" / "firead").string(),
                                    {{"DOSVGA_HOST", "window"},
                                     {"DISPLAY", display.name()},
                                     {"DOSVGA_KEYS", "5:01"},
                                     {"DOSVGA_SHOT", shot.string()}});
        const auto result = firead.wait(std::chrono::seconds(30));
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("firead: window host: ", 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_FALSE(fs::exists(shot));
    }
}

// A plugin built for another machine, or a name that loops through links, is told as such.
TEST(WindowPlugin, TheMessageNamesTheRealProblem) {
    const struct {
        BrokenPlugin broken;
        const char* told;
    } cases[] = {
        {{"another_machine",
          [](const fs::path& plugin) {
              plugin_cut_to(std::numeric_limits<long>::max())(plugin);
              std::fstream file(plugin, std::ios::in | std::ios::out | std::ios::binary);
              file.seekp(18);  // e_machine, little-endian: aarch64's
              file.put(static_cast<char>(183)).put(0);
          }},
         "built for another machine"},
        {{"a_link_loop",
          [](const fs::path& plugin) { fs::create_symlink(plugin.filename(), plugin); }},
         "Too many levels of symbolic links"},
    };
    const e2e::VirtualDisplay display(640, 480);
    for (const auto& [broken, told] : cases) {
        SCOPED_TRACE(broken.name);
        const fs::path prefix = program_in_own_prefix(broken.name);
        broken.place(prefix / DOSVGA_PLUGIN_DIR / "window-host.so");
        const auto result = testsupport::run_executable(
            (prefix / "bin" / "firead").string(),
            {{"DOSVGA_HOST", "window"}, {"DISPLAY", display.name()}, {"DOSVGA_KEYS", "5:01"}});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find(told), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

// A WebP or an MP4 recording that cannot load its plugin does not start, and nothing is written.
TEST(RecorderPlugins, MissingOrCutShortCannotStart) {
    const struct {
        const char* plugin;
        const char* what;
        const char* ending;
    } recorders[] = {{"record-webp.so", "WebP recording", ".webp"},
                     {"record-mp4.so", "MP4 recording", ".mp4"}};
    for (const auto& recorder : recorders) {
        const BrokenPlugin cases[] = {
            {"missing", [](const fs::path&) {}},
            {"cut_to_1000_bytes", plugin_cut_to(1000, recorder.plugin)},
            {"last_byte_cut", plugin_cut_to(-1, recorder.plugin)},
        };
        for (const BrokenPlugin& broken : cases) {
            SCOPED_TRACE(std::string(recorder.plugin) + " " + broken.name);
            const fs::path prefix =
                program_in_own_prefix(std::string(recorder.plugin) + "-" + broken.name);
            broken.place(prefix / DOSVGA_PLUGIN_DIR / recorder.plugin);
            const fs::path recording = prefix / (std::string("run") + recorder.ending);
            const auto result = testsupport::run_executable(
                (prefix / "bin" / "firead").string(),
                {{"DOSVGA_KEYS", "5:01"}, {"DOSVGA_RECORD", recording.string()}});
            EXPECT_EQ(result.exit_code, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(
                result.err.rfind(
                    "firead: " + std::string(recorder.what) + ": cannot load the plugin: ", 0),
                0u)
                << result.err;
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
            EXPECT_FALSE(fs::exists(recording));
        }
    }
}

// A run without a window needs no plugin, nor one recording a GIF, and the program itself
// brings neither SDL2 nor libwebp nor FFmpeg's libraries along.
TEST(WindowPlugin, OtherHostsNeedNoPluginNorSdl) {
    const fs::path prefix = program_in_own_prefix("no_plugin");
    const auto result = testsupport::run_executable(
        (prefix / "bin" / "firead").string(), {{"DOSVGA_HOST", "headless"},
                                               {"DOSVGA_KEYS", "100:01"},
                                               {"DOSVGA_RECORD", (prefix / "run.gif").string()}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(prefix / "run.gif"));
    const auto libraries =
        testsupport::run_executable("/usr/bin/ldd", {}, {testsupport::installed_path("firead")});
    EXPECT_EQ(libraries.exit_code, 0);
    EXPECT_NE(libraries.out.find("libc.so"), std::string::npos) << libraries.out;
    EXPECT_EQ(libraries.out.find("SDL"), std::string::npos) << libraries.out;
    EXPECT_EQ(libraries.out.find("webp"), std::string::npos) << libraries.out;
    EXPECT_EQ(libraries.out.find("libav"), std::string::npos) << libraries.out;
}

}  // namespace
