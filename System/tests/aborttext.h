// The text of the fatal error (sys_abort) that a call raises, for tests of broken invariants.
#pragma once
#include <string>

#include "System/fatal.h"

namespace coretest {

// What the call's sys_abort said; "" when it raised none.
template <class F>
std::string AbortText(F&& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return "";
}

}  // namespace coretest
