#include "console/terminal_calls.hpp"

namespace console {
namespace {

constexpr terminal_calls real_table = {::tcgetattr, ::tcsetattr};

// Filled in at compile time, so nothing can call through it before it is set.
constinit terminal_calls current_table = real_table;

}  // namespace

terminal_calls& terminal_sys() {
    return current_table;
}

const terminal_calls& real_terminal_sys() {
    return real_table;
}

}  // namespace console
