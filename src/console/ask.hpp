// A prompt and its read. An answer that is not a number is asked for again
// at a terminal. Off a terminal the lines that follow were written for the
// questions the script expected, and asking again would answer each with
// the wrong line: there the refusal is written and the input taken no
// further (input::stop_after_refusal), so the program ends with nothing of
// the action stored.
#pragma once

#include <cstdint>

namespace console {

// Both return false when there is no answer: the input ended, or an answer
// was refused off a terminal.
bool ask_number(const char* prompt, std::int32_t& answer);
bool ask_real(const char* prompt, float& answer);

}  // namespace console
