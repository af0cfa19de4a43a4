#include <stdexcept>

#include "host/record/recorder.hpp"

namespace host {

std::unique_ptr<Recorder> Recorder::open(const std::string&) {
    throw std::runtime_error("recording not available yet");
}

}  // namespace host
