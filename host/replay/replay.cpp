#include "host/replay/replay.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "host/launch/settings_error.hpp"
#include "host/messages.hpp"

namespace host {
namespace {

// As DOSVGA_SPEED: from one operation per millisecond to 10^9, or max.
constexpr uint64_t fastest_speed = 1'000'000'000;

struct ActionName {
    ReplayAction action;
    std::string_view name;
    std::string_view value;  // what follows the name, empty when nothing does
};

constexpr std::array<ActionName, 7> action_names{{
    {ReplayAction::speed, "speed", ""},
    {ReplayAction::pause, "pause", ""},
    {ReplayAction::step, "step", "after"},
    {ReplayAction::stepped, "stepped", ""},
    {ReplayAction::resume, "resume", "after"},
    {ReplayAction::clock, "clock", ""},
    {ReplayAction::end, "end", ""},
}};

std::string speed_text(uint64_t speed) {
    return speed == 0 ? "max" : std::to_string(speed);
}

std::string event_line(const ReplayEvent& event) {
    for (const ActionName& named : action_names) {
        if (named.action != event.action) continue;
        // Appended piece by piece: g++ 12 at -O3 warns falsely of overlapping copies in a chain
        // of + that starts with a literal.
        std::string line = "at ";
        line += std::to_string(event.operation);
        line += ' ';
        line += named.name;
        if (event.action == ReplayAction::pause || event.action == ReplayAction::stepped) {
            return line;
        }
        line += ' ';
        if (event.action == ReplayAction::speed) return line + speed_text(event.value);
        if (!named.value.empty()) {
            line += named.value;
            line += ' ';
        }
        return line + std::to_string(event.value);
    }
    return {};
}

std::string key_line(const pc::KeyReceipt& key) {
    constexpr char hex[] = "0123456789ABCDEF";
    return "key " + std::to_string(key.read_number) + ":" + hex[key.byte >> 4] + hex[key.byte & 15];
}

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start < line.size()) {
        if (line[start] == ' ' || line[start] == '\t') {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint8_t> hex_byte(std::string_view text) {
    unsigned value = 0;
    if (text.size() != 2) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value, 16);
    if (error != std::errc() || end != text.data() + 2) return std::nullopt;
    return static_cast<uint8_t>(value);
}

class ReplayParser {
  public:
    explicit ReplayParser(std::string name) : name_(std::move(name)) {}

    Replay parse(std::string_view text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++line_number_;
            take_line(line);
            start = end + 1;
        }
        if (!speed_seen_) {
            throw SettingsError("DOSVGA_REPLAY: " + (name_.empty() ? "the replay" : name_) +
                                " holds no starting speed (a first line such as \"speed 200\")");
        }
        return std::move(replay_);
    }

  private:
    [[noreturn]] void refuse(std::string_view line, const std::string& why) const {
        throw SettingsError("DOSVGA_REPLAY: " + (name_.empty() ? "" : name_ + " ") + "line " +
                            std::to_string(line_number_) + ": " + shown_value(line) + " " + why);
    }
    [[noreturn]] void not_an_event(std::string_view line) const {
        refuse(line,
               "is not an event (speed N, key READ:BYTE, or at OPERATIONS with speed N, pause, "
               "step after MS, stepped, resume after MS, clock NS or end STATUS)");
    }

    uint64_t speed_value(std::string_view line, std::string_view text) const {
        if (text == "max") return 0;
        const std::optional<uint64_t> value = number(text);
        if (!value || *value == 0 || *value > fastest_speed) {
            refuse(line, "gives no speed (max, or 1 to " + std::to_string(fastest_speed) +
                             " operations per millisecond)");
        }
        return *value;
    }

    void take_line(std::string_view line) {
        const std::vector<std::string_view> words = words_of(line);
        if (words.empty() || words[0].starts_with('#')) return;
        if (words[0] == "speed" && words.size() == 2 && !speed_seen_) {
            replay_.speed = speed_value(line, words[1]);
            speed_seen_ = true;
            return;
        }
        if (words[0] != "key" && words[0] != "at") not_an_event(line);
        if (!speed_seen_) refuse(line, "comes before the starting speed (\"speed 200\", say)");
        if (ended_) refuse(line, "comes after the run's end, on line " + std::to_string(end_line_));
        if (words[0] == "key") {
            take_key(line, words);
        } else {
            take_event(line, words);
        }
    }

    void take_key(std::string_view line, const std::vector<std::string_view>& words) {
        if (words.size() != 2) not_an_event(line);
        const size_t colon = words[1].find(':');
        const std::optional<uint64_t> read =
            colon == std::string_view::npos ? std::nullopt : number(words[1].substr(0, colon));
        const std::optional<uint8_t> byte =
            colon == std::string_view::npos ? std::nullopt : hex_byte(words[1].substr(colon + 1));
        if (!read || !byte || *read == 0) {
            refuse(line, "is not key READ:BYTE (a read number from 1, two hex digits)");
        }
        if (!replay_.keys.empty() && *read < replay_.keys.back().read_number) {
            refuse(line, "comes before read " + std::to_string(replay_.keys.back().read_number) +
                             " of line " + std::to_string(last_key_line_));
        }
        replay_.keys.push_back({*read, *byte, 0});
        last_key_line_ = line_number_;
    }

    void take_event(std::string_view line, const std::vector<std::string_view>& words) {
        if (words.size() < 3) not_an_event(line);
        const std::optional<uint64_t> operation = number(words[1]);
        if (!operation) not_an_event(line);
        const ActionName* named = nullptr;
        for (const ActionName& candidate : action_names) {
            if (candidate.name == words[2]) named = &candidate;
        }
        if (named == nullptr) {
            refuse(line, "names no event (speed, pause, step, stepped, resume, clock or end)");
        }
        ReplayEvent event{*operation, named->action, 0};
        const bool bare =
            named->action == ReplayAction::pause || named->action == ReplayAction::stepped;
        const size_t expected = bare ? 3 : named->value.empty() ? 4 : 5;
        if (words.size() != expected || (expected == 5 && words[3] != named->value)) {
            not_an_event(line);
        }
        if (event.action == ReplayAction::speed) {
            event.value = speed_value(line, words[3]);
        } else if (expected > 3) {
            const std::optional<uint64_t> value = number(words.back());
            if (!value || (event.action == ReplayAction::end && *value > 255)) {
                refuse(line, event.action == ReplayAction::end
                                 ? "gives no exit status (0 to 255)"
                                 : "gives no whole number after " + std::string(named->name));
            }
            event.value = *value;
        }
        if (!replay_.events.empty() && event.operation < replay_.events.back().operation) {
            refuse(line, "comes before operation " +
                             std::to_string(replay_.events.back().operation) + " of line " +
                             std::to_string(last_event_line_));
        }
        replay_.events.push_back(event);
        last_event_line_ = line_number_;
        if (event.action == ReplayAction::end) {
            ended_ = true;
            end_line_ = line_number_;
        }
    }

    std::string name_;
    Replay replay_;
    size_t line_number_ = 0;
    size_t last_key_line_ = 0;
    size_t last_event_line_ = 0;
    size_t end_line_ = 0;
    bool speed_seen_ = false;
    bool ended_ = false;
};

}  // namespace

std::string replay_text(const Replay& replay, const std::string& program) {
    std::string text = "# " + program +
                       "'s run, kept by DOSVGA_REPLAY_SAVE and given again by DOSVGA_REPLAY; "
                       "one event a line\n";
    text += "speed " + speed_text(replay.speed) + "\n";
    auto key = replay.keys.begin();
    for (const ReplayEvent& event : replay.events) {
        for (; key != replay.keys.end() && key->operation <= event.operation; ++key) {
            text += key_line(*key) + "\n";
        }
        text += event_line(event) + "\n";
    }
    for (; key != replay.keys.end(); ++key) text += key_line(*key) + "\n";
    return text;
}

Replay parse_replay(std::string_view text, const std::string& name) {
    return ReplayParser(name).parse(text);
}

std::vector<pc::KeyScriptEntry> replay_key_script(const Replay& replay) {
    std::vector<pc::KeyScriptEntry> script;
    script.reserve(replay.keys.size());
    for (const pc::KeyReceipt& key : replay.keys) script.push_back({key.read_number, key.byte});
    return script;
}

}  // namespace host
