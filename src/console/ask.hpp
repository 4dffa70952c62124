// A question inside an action and its answer. Each answer is its own line:
// once it is taken, the rest of its line is dropped. An answer that is not
// a number is told and asked for again at a terminal. Off a terminal the
// lines that follow were written for the questions the script expected,
// and asking again would answer each with the wrong line: there the
// refusal is written and no further answer is taken. Input that ends
// before the answer ends the run too, with a text that says what is lost.
// Every way without an answer ends the run with status 1 (input::stop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/session.hpp"

namespace console {

inline constexpr std::string_view nothing_stored_text =
    "\n Error! The input ended; nothing of this action was stored.";

// Each returns false when there is no answer; the action then ends.
// if_ended is the text written when the input ends at this question.
bool ask_number(const session& s, const char* prompt, std::int32_t& answer,
                std::string_view if_ended = nothing_stored_text);
// A decimal real, with a hint for a decimal comma.
bool ask_price(const session& s, const char* prompt, float& answer);
// A line read (input::read_line).
bool ask_line(const session& s, const char* prompt, std::span<char> line, std::size_t& length);

// For an action that ends before it has asked all of its questions (its
// text written). Off a terminal the lines that follow were meant for the
// questions it skipped: no further answer is taken. At a terminal the
// dialogue goes on.
void questions_skipped(const session& s);

}  // namespace console
