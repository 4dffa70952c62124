/*
 * Asks the questions of a session: writes a prompt, reads the answer through the session's input
 * and settles what happens when that fails. Numbers and prices share one loop, which differs only
 * in the reader passed in, while a line of text is read once. A false return means that the input
 * has been stopped and the message written, so the caller has only to give up its action.
 */
#include "console/ask.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "console/input.hpp"
#include "console/output.hpp"
#include "console/screen_name.hpp"

namespace console {
namespace {

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// word with its comma made a point, when it is digits, one comma and one
// or two digits: a decimal written the way many countries write it.
std::optional<std::string> comma_made_point(std::string_view word) {
    const std::size_t comma = word.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view decimals = word.substr(comma + 1);
    // "12,50" becomes "12.50", but "1,234" gets no suggestion, as its comma may separate
    // thousands. ",5", "-3,5" and "1,2,3" fail the digit checks.
    if (!all_digits(word.substr(0, comma)) || !all_digits(decimals) || decimals.size() > 2) {
        return std::nullopt;
    }
    std::string fixed(word);
    fixed[comma] = '.';
    return fixed;
}

// The word is shown as names are, so typed control bytes stay inert.
void write_refusal(const session& s) {
    const std::string word = screen_name(s.in.refused_word());
    s.out.print("\n Error! \"%.*s\" is not a number.", static_cast<int>(word.size()), word.data());
}

enum class kind { number, price };

template <class T>
bool ask(const session& s, const char* prompt, T& answer, read_result (input::*read)(T&), kind what,
         std::string_view if_ended) {
    input& in = s.in;
    for (;;) {
        s.out.write(prompt);
        switch ((in.*read)(answer)) {
            case read_result::ok:
                in.discard_pending();
                return true;
            case read_result::ended:
                s.out.write(if_ended);
                in.stop();
                return false;
            case read_result::not_a_number:
                write_refusal(s);
                // Only a terminal gets another try. In other input the next words were written for
                // later questions, and reading them as this answer would shift them all.
                if (!in.is_terminal()) {
                    s.out.write(" Nothing of this action was stored.");
                    in.stop();
                    return false;
                }
                // The suggestion needs the whole word, since a decimal made from part of one could
                // be a different number.
                if (what == kind::price && in.refused_word_whole()) {
                    if (std::optional<std::string> fixed = comma_made_point(in.refused_word())) {
                        s.out.print(" Write it with a point: %s.", fixed->c_str());
                    }
                }
                // Leaves the switch only, so the loop writes the prompt again.
                break;  // that line was dropped: ask again
        }
    }
}

}  // namespace

bool ask_number(const session& s, const char* prompt, std::int32_t& answer,
                std::string_view if_ended) {
    return ask(s, prompt, answer, &input::read_number, kind::number, if_ended);
}

bool ask_price(const session& s, const char* prompt, float& answer) {
    return ask(s, prompt, answer, &input::read_real, kind::price, nothing_stored_text);
}

bool ask_line(const session& s, const char* prompt, std::span<char> line, std::size_t& length) {
    s.out.write(prompt);
    // Any result but ok ends the action; there is no second try, even at a terminal.
    if (s.in.read_line(line, length) == read_result::ok) return true;
    s.out.write(nothing_stored_text);
    s.in.stop();
    return false;
}

void questions_skipped(const session& s) {
    // Answers to the skipped questions may still be waiting in input that is not typed live, where
    // they would be taken for something else.
    if (!s.in.is_terminal()) s.in.stop();
}

}  // namespace console
