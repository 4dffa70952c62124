#include "console/input.hpp"

#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/output.hpp"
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

void flush_output() {
    out().flush();
}

ssize_t read_some(int fd, char* buf, std::size_t n) {
    return process::retry_on_eintr([&] { return ::read(fd, buf, n); });
}

}  // namespace

input::input(int fd, void (*before_each_answer)())
    : fd_(fd), before_answer_(before_each_answer), buf_(std::make_unique<char[]>(buffer_size)) {}

void input::before_answer() const {
    if (before_answer_ != nullptr) before_answer_();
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
    before_answer();
    ssize_t n = read_some(fd_, buf_.get() + end_, buffer_size - end_);
    // A read error ends the input as surely as end of file does.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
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

read_result input::read_number(std::int32_t& out) {
    before_answer();
    if (!skip_space()) return read_result::ended;
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = get() == '-';
    if (!is_digit(peek())) return drop_line() ? read_result::not_a_number : read_result::ended;
    // Every digit is consumed; the magnitude stops growing once out of range.
    constexpr unsigned long long limit = 1ULL << 31;
    unsigned long long magnitude = 0;
    while (is_digit(peek())) {
        int digit = get() - '0';
        if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(digit);
    }
    if (magnitude > (negative ? limit : limit - 1)) {
        return drop_line() ? read_result::not_a_number : read_result::ended;
    }
    long long value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    out = static_cast<std::int32_t>(value);
    return read_result::ok;
}

read_result input::read_real(float& out) {
    before_answer();
    if (!skip_space()) return read_result::ended;
    std::string text;
    if (peek() == '+' || peek() == '-') text += static_cast<char>(get());
    bool digits = false;
    while (is_digit(peek())) text += static_cast<char>(get()), digits = true;
    if (peek() == '.') {
        text += static_cast<char>(get());
        while (is_digit(peek())) text += static_cast<char>(get()), digits = true;
    }
    if (!digits) return drop_line() ? read_result::not_a_number : read_result::ended;
    // An exponent counts only with a digit in it; otherwise the 'e' stays pending.
    if (peek() == 'e' || peek() == 'E') {
        std::size_t sign = (peek_at(1) == '+' || peek_at(1) == '-') ? 1 : 0;
        if (is_digit(peek_at(1 + sign))) {
            text += static_cast<char>(get());
            if (sign != 0) text += static_cast<char>(get());
            while (is_digit(peek())) text += static_cast<char>(get());
        }
    }
    float value = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(value)) return drop_line() ? read_result::not_a_number : read_result::ended;
    out = value;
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
    for (int c = get(); c != '\n' && c >= 0; c = get()) {
        if (length + 1 < buf.size()) buf[length++] = static_cast<char>(c);
    }
    // A last line without a line end is still a line.
    if (!buf.empty()) buf[length] = '\0';
    return read_result::ok;
}

void input::wipe_consumed() {
    explicit_bzero(buf_.get(), begin_);
}

void input::take_in_ready() {
    if (begin_ == end_) begin_ = end_ = 0;
    struct pollfd p = {fd_, POLLIN, 0};
    while (!eof_ && end_ < buffer_size && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
        ssize_t n = read_some(fd_, buf_.get() + end_, buffer_size - end_);
        if (n <= 0) break;
        end_ += static_cast<std::size_t>(n);
    }
}

input& in() {
    static input standard_input(STDIN_FILENO, flush_output);
    return standard_input;
}

}  // namespace console
