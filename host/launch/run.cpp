#include "host/launch/run.hpp"

#include <exception>

#include "host/launch/launch.hpp"
#include "pc/machine.hpp"

namespace host {
namespace {

int run_body(void (*body)()) {
    try {
        body();
        return 0;
    } catch (const pc::ProgramEnd& end) {
        return end.code;
    }
}

}  // namespace

BodyEnd run_attached(pc::Machine& machine, pc::HostLink& host, void (*body)()) {
    BodyEnd end;
    machine.attach(&host);
    try {
        end.code = run_body(body);
    } catch (const std::exception& error) {
        end = {exit_host_failed, error.what()};
    }
    machine.attach(nullptr);
    return end;
}

}  // namespace host
