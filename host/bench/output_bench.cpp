// What a run of a program (firead or sinetrail, as the executable is built) sends out: the
// bytes the terminal host writes for each refresh it paints, at 80 x 25 and 200 x 60 cells in
// true colour and in 256 colours, as kitty graphics in several window sizes (enlarged here, and
// by the terminal) and as sixels, with the processor time the pictures took, and the size of a GIF
// recording of the same run (kitty also handing large rectangles over in shared memory, which
// the bench takes as the terminal would). The run is headless and as fast as the machine goes;
// emulated time is what it would be on a PC.
//   host/firead_output_bench [seconds] [recording.gif]   (default: 60 s, a temporary file)
//   host/sinetrail_output_bench [seconds] [recording.gif]
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/program.hpp"
#include "host/host.hpp"
#include "host/launch/run.hpp"
#include "host/terminal/cell_painting.hpp"
#include "host/terminal/kitty_picture.hpp"
#include "host/terminal/sixel_picture.hpp"
#include "host/watched_speed.hpp"

namespace {

// The sizes of the refreshes written to one terminal.
struct Sizes {
    std::vector<size_t> all;

    void add(size_t size) { all.push_back(size); }
    void print(const char* name) const {
        std::vector<size_t> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        size_t total = 0;
        for (size_t size : sorted) total += size;
        std::printf(
            "%-34s %8.0f bytes per painted refresh, median %6zu (%zu painted)\n", name,
            sorted.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(sorted.size()),
            sorted.empty() ? 0 : sorted[sorted.size() / 2], sorted.size());
    }
};

// One terminal the refreshes are painted for, as the terminal host paints them: a refresh whose
// cells show nothing new is not written.
struct TerminalCount {
    const char* name;
    int columns, rows;
    host::ColourDepth depth;
    host::CellGrid shown{};
    Sizes sizes{};

    void paint(const pc::Frame& frame) {
        host::CellGrid next = host::sample_cells(frame, columns, rows, depth);
        if (next.inks == shown.inks && next.shapes == shown.shapes &&
            next.columns == shown.columns) {
            return;
        }
        sizes.add(host::paint_cells(shown, next, depth).size());
        shown = std::move(next);
    }
};

// The processor time this thread has used, in ns.
uint64_t thread_cpu_ns() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// A terminal that draws pictures (the kitty graphics protocol, or sixels), `area` its cells and
// their size in pixels; the processor time its pictures took.
struct PictureCount {
    const char* name;
    host::CellArea area;
    host::KittyPicture kitty{};
    host::SixelPicture sixel{};
    bool sixels = false;
    Sizes sizes{};
    uint64_t cpu_ns = 0;
    uint64_t refreshes = 0;

    void paint(const pc::Frame& frame) {
        const uint64_t before = thread_cpu_ns();
        const std::string sent = sixels ? sixel.show(frame, area) : kitty.show(frame, area);
        cpu_ns += thread_cpu_ns() - before;
        ++refreshes;
        take_shared_memory();
        if (sent.empty()) return;
        sizes.add(sent.size());
    }
    // Handed pictures in shared memory (by a terminal that has fallen behind the data), the
    // terminal takes each: it unlinks the objects once read.
    void hand_over() {
        kitty.use_shared_memory();
        for (int times = 0; times < 100; ++times) kitty.fell_behind();
        takes_shared_memory = true;
    }
    void take_shared_memory() const {
        if (!takes_shared_memory) return;
        const std::string prefix = "dosvga-" + std::to_string(getpid()) + "-";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
            const std::string object = entry.path().filename().string();
            if (object.starts_with(prefix)) shm_unlink(("/" + object).c_str());
        }
    }
    bool takes_shared_memory = false;
    void print() const {
        sizes.print(name);
        std::printf("%-34s %8.3f ms of processor time a refresh\n", "",
                    refreshes == 0
                        ? 0.0
                        : static_cast<double>(cpu_ns) / 1e6 / static_cast<double>(refreshes));
    }
};

// Passes everything on to the headless host and paints each refresh for every terminal.
class CountingLink final : public pc::HostLink {
  public:
    CountingLink(host::Host& host, std::vector<TerminalCount>& terminals,
                 std::vector<PictureCount>& pictures)
        : host_(host), terminals_(terminals), pictures_(pictures) {}
    void frame_ready(const pc::Frame& frame, uint64_t now_ns) override {
        host_.frame_ready(frame, now_ns);
        ++refreshes;
        for (TerminalCount& terminal : terminals_) terminal.paint(frame);
        for (PictureCount& picture : pictures_) picture.paint(frame);
    }
    void service(uint64_t now_ns) override { host_.service(now_ns); }
    void wait_until(uint64_t until_ns) override { host_.wait_until(until_ns); }
    void idle(uint64_t now_ns) override { host_.idle(now_ns); }
    void console_out(uint8_t byte) override { host_.console_out(byte); }

    uint64_t refreshes = 0;

  private:
    host::Host& host_;
    std::vector<TerminalCount>& terminals_;
    std::vector<PictureCount>& pictures_;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const std::string recording_path =
        argc > 2 ? argv[2]
                 : (std::filesystem::temp_directory_path() /
                    (std::string(DOSVGA_BENCH_PROGRAM) + "_output_bench." +
                     std::to_string(getpid()) + ".gif"))
                       .string();
    host::HostSettings settings;
    settings.program_name = DOSVGA_BENCH_PROGRAM;
    settings.kind = host::HostKind::headless;
    settings.speed = host::watched_speed;  // as where a terminal shows it
    settings.key_script = std::vector<pc::KeyScriptEntry>{
        {static_cast<uint64_t>(seconds) * DOSVGA_BENCH_KEY_READS_PER_SECOND, 0x01}};
    const auto recording = host::Recorder::open(recording_path, host::RecordFormat::gif);
    const auto headless = host::make_headless_host(settings);
    headless->record(recording.get());

    std::vector<TerminalCount> terminals = {
        {"80 x 25 true colour", 80, 25, host::ColourDepth::true_colour},
        {"80 x 25 256 colours", 80, 25, host::ColourDepth::palette_256},
        {"200 x 60 true colour", 200, 60, host::ColourDepth::true_colour},
    };
    // Cells of 10 x 20 pixels: 170 x 65 of them hold firead's picture enlarged 5 x 6 times and
    // sinetrail's sharp fit, 160 x 60 the same 1600 x 1200 without margins, 128 x 48 firead's
    // sharp fit and sinetrail's picture enlarged twice, 64 x 20 the sharp fits of both.
    // kitty before 0.32.2 is also left to enlarge the picture where that is exact.
    std::vector<PictureCount> pictures(9);
    pictures[0] = {"kitty 640 x 400", {64, 20, 10, 20}};
    pictures[1] = {"kitty 1280 x 960", {128, 48, 10, 20}};
    pictures[2] = {"kitty 1600 x 1200", {160, 60, 10, 20}};
    pictures[3] = {"kitty 1700 x 1300", {170, 65, 10, 20}};
    pictures[4] = {"kitty 1700 x 1300, kitty enlarges", {170, 65, 10, 20}};
    pictures[5] = {"kitty 1280 x 960, kitty enlarges", {128, 48, 10, 20}};
    pictures[6] = {"sixel 1700 x 1300", {170, 66, 10, 20}};
    pictures[7] = {"kitty 1280 x 960, shared memory", {128, 48, 10, 20}};
    pictures[8] = {"kitty 1600 x 1200, shared memory", {160, 60, 10, 20}};
    pictures[7].hand_over();
    pictures[8].hand_over();
    pictures[4].kitty.let_terminal_enlarge(true);
    pictures[5].kitty.let_terminal_enlarge(true);
    pictures[6].sixels = true;
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    machine.set_key_script(*settings.key_script);
    headless->start(machine);
    CountingLink link(*headless, terminals, pictures);
    host::run_attached(machine, link, program_main);
    headless->finish(machine.now_ns());
    headless->shutdown();

    std::printf("%llu refreshes over %.1f emulated s\n",
                static_cast<unsigned long long>(link.refreshes),
                static_cast<double>(machine.now_ns()) / 1e9);
    for (const TerminalCount& terminal : terminals) {
        terminal.sizes.print((std::string("terminal ") + terminal.name).c_str());
    }
    for (const PictureCount& picture : pictures) picture.print();
    std::printf("recording %s: %.2f MB\n", recording_path.c_str(),
                static_cast<double>(std::filesystem::file_size(recording_path)) / 1e6);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %ld KB\n", usage.ru_maxrss);
    if (argc <= 2) std::filesystem::remove(recording_path);
    return 0;
}
