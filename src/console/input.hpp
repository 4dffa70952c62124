// The console reads. Standard input is read in blocks into one buffer; the
// reads take characters from it with the conventions of scanf's %d, %f and
// %s, plus a whole-line read, with two guards against a slip becoming a
// wrong record: a number answer counts only when its whole first word (up
// to a blank, a tab or the line end) is the number, and one CR right before
// a line end belongs to the line end. Once the input has ended, every read
// says so and ended() stays true, so callers can stop without looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

enum class read_result {
    ok,
    not_a_number,  // the answer's first word was not wholly a number; its line was dropped
    ended,         // standard input has ended
};

class input {
  public:
    // before_each_answer runs before each answer is taken and before each
    // read that may block, so that every text written so far (prompts, and
    // the confirmation of the last change) is out first, also when the
    // answer is already in the buffer.
    // It returns false when no answer may be taken any more (the screen
    // cannot be written): the input then ends, and what is pending with it.
    // line_echoed runs when a line has come from a terminal that echoes
    // what is typed: its line end has put the cursor at a line's start.
    explicit input(int fd, bool (*before_each_answer)() = nullptr, void (*line_echoed)() = nullptr);

    // Signed 32-bit integer: white space skipped, then a first word of an
    // optional sign and decimal digits only. What follows the word stays
    // pending. A number out of range is not a number.
    read_result read_number(std::int32_t& out);
    // Decimal real held in single precision: a first word of an optional
    // sign, digits with at most one point and at least one digit, and an
    // optional exponent (e or E, optional sign, digits). No hex forms, inf
    // or nan; a value that is not finite in single precision is not a number.
    read_result read_real(float& out);
    // The first word of the last answer that was not a number, kept to
    // max_refused_length bytes cut at a whole character.
    std::string_view refused_word() const { return refused_; }
    // Whether refused_word() is that answer's whole first word.
    bool refused_word_whole() const { return refused_whole_; }
    static constexpr std::size_t max_refused_length = 19;
    // A word as %s reads it. Up to buf.size() - 1 characters are stored,
    // zero-terminated; length is the whole word's length, which may be more.
    // The white space after the word stays pending.
    read_result read_word(std::span<char> buf, std::size_t& length);
    // The rest of the current line, its line end (and one CR before it)
    // consumed and not kept. Up to buf.size() - 1 bytes are stored,
    // zero-terminated, fewer when that cut would split a UTF-8 character the
    // line completes (name_cut.hpp); the rest of a longer line is dropped.
    read_result read_line(std::span<char> buf, std::size_t& length);

    // Drops the rest of the current line with its line end, unless the last
    // character consumed was a line end or nothing was read yet; so it never
    // waits for a line the operator has not started.
    void discard_pending();

    bool ended() const { return ended_; }

    // Whether the input is a terminal, where a person can be asked again.
    bool is_terminal() const;

    // Takes no further answer: from now on every read says the input has
    // ended, and stopped() is true. For a run that must not end as a
    // success: a script out of step (an answer refused where asking again
    // would answer the next question with the wrong line, questions
    // skipped, an invalid choice), or an action cut short by the input's end.
    void stop();
    bool stopped() const { return stopped_; }

    // Overwrites the characters already consumed, once a secret is read.
    void wipe_consumed();

    // Takes in, without waiting, whatever complete lines are already waiting
    // on the descriptor, so that a key press read elsewhere is a new key.
    void take_in_ready();

  private:
    bool before_answer();
    int peek();
    int peek_at(std::size_t ahead);
    int get();
    bool fill();
    bool skip_space();
    // Drops through the end of the line; false when the input ended first.
    bool drop_line();
    // Whether the next character ends the first word of an answer.
    bool at_word_end();
    // Consumes the rest of a word that is not a number, keeping its start
    // as the refused word, and drops the rest of its line.
    read_result refuse(std::string_view taken);

    int fd_;
    bool (*before_answer_)();
    void (*line_echoed_)();
    std::unique_ptr<char[]> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool ended_ = false;
    int last_ = -1;  // last character consumed, -1 before the first
    bool stopped_ = false;
    std::string refused_;
    bool refused_whole_ = false;
};

// Whether word is written as a decimal number: an optional sign, digits
// with at most one point, an optional exponent, and nothing else.
bool is_decimal(std::string_view word);

// The whole of word as a real answer is read (read_real's rule), or
// nothing when it is not one. Shared with the programs that take a price
// on their command line.
std::optional<float> decimal_real(std::string_view word);

// Standard input, shared by every console read of the program.
input& in();

}  // namespace console
