#include "host/run.hpp"

#include "pc/machine.hpp"

namespace host {

int run_body(void (*body)()) {
    try {
        body();
        return 0;
    } catch (const pc::ProgramEnd& end) {
        return end.code;
    }
}

}  // namespace host
