#include "console/ask.hpp"

#include "console/input.hpp"
#include "console/output.hpp"

namespace console {
namespace {

template <class T>
bool ask(const char* prompt, T& answer, read_result (input::*read)(T&)) {
    for (;;) {
        out().write(prompt);
        switch ((in().*read)(answer)) {
            case read_result::ok:
                return true;
            case read_result::ended:
                return false;
            case read_result::not_a_number:
                break;  // that line was dropped: ask again
        }
    }
}

}  // namespace

bool ask_number(const char* prompt, std::int32_t& answer) {
    return ask(prompt, answer, &input::read_number);
}

bool ask_real(const char* prompt, float& answer) {
    return ask(prompt, answer, &input::read_real);
}

}  // namespace console
