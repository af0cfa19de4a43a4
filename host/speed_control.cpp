#include "host/speed_control.hpp"

#include "host/watched_speed.hpp"

namespace host {
namespace {

// The fastest step of the ladder that doubles from `speed`.
uint64_t top_step(uint64_t speed) {
    while (speed * 2 <= SpeedControl::fastest_step) speed *= 2;
    return speed;
}

}  // namespace

std::optional<SpeedRequest> speed_request_for_key(uint16_t make_code, bool ctrl) {
    if (!ctrl) return std::nullopt;
    switch (make_code) {
        case 0x43:  // F9
            return SpeedRequest::pause_or_resume;
        case 0x44:  // F10
            return SpeedRequest::one_refresh;
        case 0x57:  // F11
            return SpeedRequest::slower;
        case 0x58:  // F12
            return SpeedRequest::faster;
        default:
            return std::nullopt;
    }
}

SpeedControl::SpeedControl(uint64_t speed)
    : speed_(speed), slower_than_max_(top_step(speed != 0 ? speed : watched_speed)) {}

bool SpeedControl::take(SpeedRequest request) {
    const uint64_t before = speed_;
    switch (request) {
        case SpeedRequest::slower:
            speed_ = speed_ == 0 ? slower_than_max_ : speed_ > 1 ? speed_ / 2 : 1;
            break;
        case SpeedRequest::faster:
            if (speed_ != 0) {
                if (speed_ * 2 > fastest_step) {
                    slower_than_max_ = speed_;
                    speed_ = 0;
                } else {
                    speed_ *= 2;
                }
            }
            break;
        case SpeedRequest::pause_or_resume:
            paused_ = !paused_;
            stepping_ = false;
            break;
        case SpeedRequest::one_refresh:
            stepping_ = paused_;
            break;
    }
    return speed_ != before;
}

std::string SpeedControl::title(const std::string& program) const {
    const std::string speed = "speed " + (speed_ != 0 ? std::to_string(speed_) : "max");
    return program + ": " + (paused_ ? "paused at " + speed : speed);
}

}  // namespace host
