/*
 * Both public calls hand one shared loop a pointer to the read they need, so integers and reals
 * take the same path from prompt to result.
 */
#include "console/ask.hpp"

#include <string>

#include "console/input.hpp"
#include "console/output.hpp"
#include "console/screen_name.hpp"

namespace console {
namespace {

void refuse_and_stop(input& in) {
    // The word is shown as names are, so typed control bytes stay inert.
    std::string word = screen_name(in.refused_word());
    // At most 19 bytes, and masking never lengthens them, so the message fits print's 512-byte
    // buffer.
    out().print("\n Error! \"%.*s\" is not a number. Nothing of this action was stored.",
                static_cast<int>(word.size()), word.data());
    in.stop_after_refusal();
}

template <class T>
bool ask(const char* prompt, T& answer, read_result (input::*read)(T&)) {
    input& in = console::in();
    for (;;) {
        // Only buffered here; the read flushes it before taking an answer.
        out().write(prompt);
        // answer is assigned only on ok; otherwise the caller's value stays.
        switch ((in.*read)(answer)) {
            case read_result::ok:
                return true;
            case read_result::ended:
                return false;
            case read_result::not_a_number:
                // The break leaves the switch, not the loop, so the prompt is written again.
                if (in.is_terminal()) break;  // that line was dropped: ask again
                refuse_and_stop(in);
                return false;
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
