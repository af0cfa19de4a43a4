#pragma once
// A host shows the emulated PC somewhere (a window, a terminal, nowhere) and feeds its keyboard.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/launch/display_reach.hpp"
#include "host/record/recorder.hpp"
#include "host/replay/replay.hpp"
#include "pc/host_link.hpp"
#include "pc/machine.hpp"

namespace host {

// Where the PC is shown: a window, a terminal, or nowhere.
enum class HostKind : uint8_t { window, terminal, headless };

// How the terminal host draws the picture: as the terminal's answers say, or as chosen.
enum class TerminalPictures : uint8_t { asked, kitty, sixel, cells };

// Everything the environment sets (DOSVGA_*), parsed and checked before the program starts.
struct HostSettings {
    std::string program_name;  // window title, from argv[0]
    HostKind kind = HostKind::headless;
    std::optional<std::vector<pc::KeyScriptEntry>> key_script;  // DOSVGA_KEYS
    std::string shot_path;                                      // DOSVGA_SHOT, empty: none
    std::string record_path;                                    // DOSVGA_RECORD, empty: none
    // DOSVGA_SPEED: counted operations per emulated ms, 0 (`max`): as fast as the host
    // computes; unset: the host's own default.
    std::optional<uint64_t> speed;
    RecordFormat record_format = RecordFormat::gif;
    RecordFormat key_record_format = RecordFormat::webp;  // DOSVGA_CAPTURE: Ctrl+F6's
    DisplayReach display;  // for a window: the display that answers, or why none does
    TerminalPictures terminal_pictures = TerminalPictures::asked;  // DOSVGA_TERMINAL
    // DOSVGA_REPLAY: the run to give again; its keys are the key script and its starting
    // speed the speed, and live keys are ignored.
    std::optional<Replay> replay;
    std::string replay_save_path;  // DOSVGA_REPLAY_SAVE, empty: none
    // The run's input is kept, for DOSVGA_REPLAY_SAVE or the page's link.
    bool keep_replay = false;
};

// Opens a recording asked for with a key, in `format`; throws std::runtime_error in one line.
using KeyRecordingOpener = std::unique_ptr<Recorder> (*)(RecordFormat format);

class Host : public pc::HostLink {
  public:
    // Every refresh from start() on also goes to `recorder`, which outlives the host; given
    // before start().
    virtual void record(Recorder* recorder) = 0;
    // Where the user can record with a key (Ctrl+F6), the recordings are opened by `open`;
    // given before start(). Without it the key records nothing.
    virtual void record_on_key(KeyRecordingOpener open) = 0;
    // Opens what the host shows the PC in (window, alternate screen); throws std::runtime_error.
    virtual void start(pc::Machine& machine) = 0;
    // The program ended at emulated time `end_ns`: completes what was being recorded;
    // throws std::runtime_error on an I/O error.
    virtual void finish(uint64_t end_ns) = 0;
    // After finish(): a program that ended by itself with exit status `code` stays in view,
    // its last graphics picture shown until a key is pressed or the window is closed. A run
    // ended from outside (Esc, a signal, the window closed) is not held, nor one nobody sees.
    virtual void hold_end(int code) = 0;
    // Restores everything start() changed; safe to call more than once.
    virtual void shutdown() = 0;
    // What went wrong during the run without ending it (a screenshot the window could not
    // write), one line each, given once: the launcher reports them after the shutdown, so that
    // a standard error nobody reads never holds the run up.
    virtual std::vector<std::string> take_notes() = 0;
    // What the run took from outside but the keys that reached the port (the machine keeps
    // those): the speed at the start, the events where the settings ask for them to be kept,
    // and a replay's keys that came after the program's last read.
    virtual Replay kept_replay() const = 0;
};

std::unique_ptr<Host> make_headless_host(const HostSettings& settings);
std::unique_ptr<Host> make_window_host(const HostSettings& settings);
std::unique_ptr<Host> make_terminal_host(const HostSettings& settings);

}  // namespace host
