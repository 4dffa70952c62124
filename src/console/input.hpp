// The console reads. Standard input is read in blocks into one buffer; the
// reads take characters from it with the conventions of scanf's %d, %f and
// %s, plus a whole-line read. Once the input has ended, every read says so
// and ended() stays true, so callers can stop without looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace console {

enum class read_result {
    ok,
    not_a_number,  // the answer did not begin with a number; its line was dropped
    ended,         // standard input has ended
};

class input {
  public:
    // before_each_answer runs before each answer is taken and before each
    // read that may block, so that every text written so far (prompts, and
    // the confirmation of the last change) is out first, also when the
    // answer is already in the buffer.
    explicit input(int fd, void (*before_each_answer)() = nullptr);

    // Signed 32-bit integer, as %d reads it; the rest of the line stays
    // pending. A number out of range is not a number.
    read_result read_number(std::int32_t& out);
    // Decimal real (fraction and exponent allowed) as %f reads it, held in
    // single precision; a value that is not finite there is not a number.
    read_result read_real(float& out);
    // A word as %s reads it. Up to buf.size() - 1 characters are stored,
    // zero-terminated; length is the whole word's length, which may be more.
    // The white space after the word stays pending.
    read_result read_word(std::span<char> buf, std::size_t& length);
    // The rest of the current line, its line end consumed and not kept. Up
    // to buf.size() - 1 characters are stored, zero-terminated; the rest of
    // a longer line is dropped.
    read_result read_line(std::span<char> buf, std::size_t& length);

    // Drops the rest of the current line with its line end, unless the last
    // character consumed was a line end or nothing was read yet; so it never
    // waits for a line the operator has not started.
    void discard_pending();

    bool ended() const { return ended_; }

    // Overwrites the characters already consumed, once a secret is read.
    void wipe_consumed();

    // Takes in, without waiting, whatever complete lines are already waiting
    // on the descriptor, so that a key press read elsewhere is a new key.
    void take_in_ready();

  private:
    void before_answer() const;
    int peek();
    int peek_at(std::size_t ahead);
    int get();
    bool fill();
    bool skip_space();
    // Drops through the end of the line; false when the input ended first.
    bool drop_line();

    int fd_;
    void (*before_answer_)();
    std::unique_ptr<char[]> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool ended_ = false;
    int last_ = -1;  // last character consumed, -1 before the first
};

// Standard input, shared by every console read of the program.
input& in();

}  // namespace console
