#include "console/input.hpp"

#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/name_cut.hpp"
#include "console/output.hpp"
#include "front/streams.hpp"
#include "process/retry_on_eintr.hpp"

namespace console {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;

bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view s, std::size_t& i) {
    std::size_t from = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i - from;
}

// Every text so far is out before an answer is taken; none is taken once
// the screen cannot be written: nobody sees what the answer would do.
bool flush_output() {
    out().flush();
    return !out().failed();
}

// Whether fd is a terminal that echoes a typed line end.
bool echoes_line_end(int fd) {
    struct termios mode;
    if (::tcgetattr(fd, &mode) != 0) return false;
    return (mode.c_lflag & ECHO) != 0 || (mode.c_lflag & (ICANON | ECHONL)) == (ICANON | ECHONL);
}

}  // namespace

// Nothing else, so strtof's hex forms, inf and nan never get to it.
bool is_decimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = skip_digits(s, i);
    if (i < s.size() && s[i] == '.') digits += skip_digits(s, ++i);
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (skip_digits(s, i) == 0) return false;
    }
    return i == s.size();
}

std::optional<float> decimal_real(std::string_view word) {
    if (!is_decimal(word)) return std::nullopt;
    const std::string text(word);
    const float value = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

input::input(int fd, bool (*before_each_answer)(), void (*line_echoed)())
    : fd_(fd),
      before_answer_(before_each_answer),
      line_echoed_(line_echoed),
      buf_(std::make_unique<char[]>(buffer_size)) {}

bool input::before_answer() {
    if (before_answer_ == nullptr || before_answer_()) return true;
    ended_ = true;
    eof_ = true;
    begin_ = end_ = 0;
    return false;
}

bool input::fill() {
    if (eof_) return false;
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (end_ == buffer_size) {
        std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_size) return true;  // a full buffer of pending input
    if (!before_answer()) return false;
    ssize_t n = front::read_input(fd_, buf_.get() + end_, buffer_size - end_);
    // A read error ends the input as surely as end of file does.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    // The read waited for the line, so its echo came after all that was
    // written before it.
    if (line_echoed_ != nullptr && buf_[end_ - 1] == '\n' && echoes_line_end(fd_)) line_echoed_();
    return true;
}

int input::peek() {
    if (begin_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(buf_[begin_]);
}

int input::peek_at(std::size_t ahead) {
    while (end_ - begin_ <= ahead) {
        std::size_t had = end_ - begin_;
        if (!fill() || end_ - begin_ == had) return -1;
    }
    return static_cast<unsigned char>(buf_[begin_ + ahead]);
}

int input::get() {
    int c = peek();
    if (c < 0) {
        ended_ = true;
        return c;
    }
    ++begin_;
    last_ = c;
    return c;
}

bool input::skip_space() {
    while (is_space(peek())) get();
    if (peek() < 0) {
        ended_ = true;
        return false;
    }
    return true;
}

bool input::drop_line() {
    for (int c = get(); c != '\n'; c = get()) {
        if (c < 0) return false;
    }
    return true;
}

void input::discard_pending() {
    if (last_ == -1 || last_ == '\n') return;
    (void)drop_line();
}

bool input::at_word_end() {
    int c = peek();
    return c < 0 || c == ' ' || c == '\t' || c == '\n' || (c == '\r' && peek_at(1) == '\n');
}

read_result input::refuse(std::string_view taken) {
    refused_.assign(taken.substr(0, cut_length(taken, max_refused_length)));
    // taken is never cut short below the length kept.
    refused_whole_ = refused_.size() == taken.size();
    return drop_line() ? read_result::not_a_number : read_result::ended;
}

read_result input::read_number(std::int32_t& out) {
    before_answer();
    if (!skip_space()) return read_result::ended;
    // The word may be far longer than any number: only its start is kept,
    // and the magnitude stops growing once out of range.
    constexpr unsigned long long limit = 1ULL << 31;
    std::string start;
    bool negative = false;
    bool digits = false;
    bool only_digits = true;
    unsigned long long magnitude = 0;
    for (bool first = true; !at_word_end(); first = false) {
        int c = get();
        if (start.size() < max_refused_length + 3) start += static_cast<char>(c);
        if (first && (c == '+' || c == '-')) {
            negative = c == '-';
        } else if (is_digit(c)) {
            digits = true;
            if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        } else {
            only_digits = false;
        }
    }
    if (!digits || !only_digits || magnitude > (negative ? limit : limit - 1)) {
        return refuse(start);
    }
    long long value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    out = static_cast<std::int32_t>(value);
    return read_result::ok;
}

read_result input::read_real(float& out) {
    before_answer();
    if (!skip_space()) return read_result::ended;
    // The whole word is kept: a long one still rounds correctly.
    std::string text;
    while (!at_word_end()) text += static_cast<char>(get());
    const std::optional<float> value = decimal_real(text);
    if (!value) return refuse(text);
    out = *value;
    return read_result::ok;
}

read_result input::read_word(std::span<char> buf, std::size_t& length) {
    before_answer();
    length = 0;
    if (!skip_space()) return read_result::ended;
    while (peek() >= 0 && !is_space(peek())) {
        char c = static_cast<char>(get());
        if (length + 1 < buf.size()) buf[length] = c;
        ++length;
    }
    if (!buf.empty()) buf[std::min(length, buf.size() - 1)] = '\0';
    return read_result::ok;
}

read_result input::read_line(std::span<char> buf, std::size_t& length) {
    before_answer();
    length = 0;
    if (peek() < 0) {
        ended_ = true;
        return read_result::ended;
    }
    const std::size_t room = buf.empty() ? 0 : buf.size() - 1;
    // Three bytes past the room show whether the cut splits a character.
    std::string kept;
    bool dropped = false;
    int c = get();
    for (; c != '\n' && c >= 0; c = get()) {
        if (kept.size() < room + 3) {
            kept += static_cast<char>(c);
        } else {
            dropped = true;
        }
    }
    // A CR right before the line end belongs to the line end.
    if (c == '\n' && !dropped && !kept.empty() && kept.back() == '\r') kept.pop_back();
    // A last line without a line end is still a line.
    length = cut_length(kept, room);
    if (!buf.empty()) {
        kept.copy(buf.data(), length);
        buf[length] = '\0';
    }
    return read_result::ok;
}

bool input::is_terminal() const {
    return ::isatty(fd_) != 0;
}

void input::stop() {
    stopped_ = true;
    ended_ = true;
    eof_ = true;
    begin_ = end_ = 0;
}

void input::wipe_consumed() {
    explicit_bzero(buf_.get(), begin_);
}

void input::take_in_ready() {
    if (begin_ == end_) begin_ = end_ = 0;
    struct pollfd p = {fd_, POLLIN, 0};
    while (!eof_ && end_ < buffer_size && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
        ssize_t n = front::read_input(fd_, buf_.get() + end_, buffer_size - end_);
        if (n <= 0) break;
        end_ += static_cast<std::size_t>(n);
    }
}

input& in() {
    static input standard_input(STDIN_FILENO, flush_output, [] { out().line_ended_on_screen(); });
    return standard_input;
}

}  // namespace console
