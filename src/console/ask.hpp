// A prompt and its read, asked again while the answer is not a number.
#pragma once

#include <cstdint>

namespace console {

// Both return false when the input ends before an answer.
bool ask_number(const char* prompt, std::int32_t& answer);
bool ask_real(const char* prompt, float& answer);

}  // namespace console
