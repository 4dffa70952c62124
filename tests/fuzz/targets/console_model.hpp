// The console reads as the design states them, worked on the whole input
// held in one string: no buffer, no refills, and every rule written out on
// its own terms rather than the way the reads are built. The fuzz target
// runs it beside console::input, which reads through a 64 KiB buffer, and
// every answer of the two must agree, wherever the buffer's edges fall.
//
// The rules: a number or real read skips white space, line ends included,
// then takes the first word, up to a blank, a tab, a line end or the end of
// the input; one CR right before a line end belongs to the line end. The
// word must be wholly the number: for a number an optional sign and digits,
// in the signed 32-bit range; for a real a decimal (optional sign, digits
// with at most one point and at least one digit, optional exponent of e or
// E, optional sign and digits), finite in single precision. Otherwise the
// rest of the line is dropped and the word, kept to 19 bytes cut at a whole
// character, is the refused word; an input that ends before that line does
// has ended. A line read takes the line without its line end and one CR
// before it, and keeps what fits, cut at a whole character: the cut goes
// back to the start of a valid UTF-8 character that would be split.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/input.hpp"

class console_model {
  public:
    explicit console_model(std::string_view text) : t_(text) {}

    bool ended() const { return ended_; }
    const std::string& refused_word() const { return refused_; }

    // How many bytes of text a field of limit bytes keeps: whole characters
    // are walked from the start, and the first one that does not fit ends
    // the kept part. A byte that starts no valid character is one of its own.
    static std::size_t kept_bytes(std::string_view text, std::size_t limit) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t n = character_bytes(text, at);
            if (at + n > limit) return at;
            at += n;
        }
        return at;
    }

    console::read_result read_number(std::int32_t& out) {
        std::string word;
        if (!first_word(word)) return console::read_result::ended;
        std::string_view digits = word;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return refuse(word);
        }
        // Past ten digits (leading zeros aside) no value is in range.
        std::size_t first = digits.find_first_not_of('0');
        if (first != std::string_view::npos && digits.size() - first > 10) return refuse(word);
        long long value = std::strtoll(word.c_str(), nullptr, 10);
        if (value < INT32_MIN || value > INT32_MAX) return refuse(word);
        out = static_cast<std::int32_t>(value);
        return console::read_result::ok;
    }

    console::read_result read_real(float& out) {
        std::string word;
        if (!first_word(word)) return console::read_result::ended;
        if (!decimal(word)) return refuse(word);
        float value = std::strtof(word.c_str(), nullptr);
        if (!std::isfinite(value)) return refuse(word);
        out = value;
        return console::read_result::ok;
    }

    console::read_result read_word(std::string& word, std::size_t& length) {
        if (!skip_space()) return console::read_result::ended;
        word.clear();
        while (peek() >= 0 && !is_space(peek())) word += static_cast<char>(get());
        length = word.size();
        return console::read_result::ok;
    }

    // The whole line; the caller keeps kept_bytes() of it.
    console::read_result read_line(std::string& line) {
        if (peek() < 0) {
            ended_ = true;
            return console::read_result::ended;
        }
        line.clear();
        int c = get();
        for (; c != '\n' && c >= 0; c = get()) line += static_cast<char>(c);
        if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
        return console::read_result::ok;
    }

    void discard_pending() {
        if (last_ != -1 && last_ != '\n') (void)drop_line();
    }

    void stop() {
        pos_ = t_.size();
        ended_ = true;
    }

  private:
    static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    static bool all_digits(std::string_view s) {
        for (char c : s) {
            if (!is_digit(c)) return false;
        }
        return true;
    }

    // The word split at its first e or E into mantissa and exponent.
    static bool decimal(std::string_view word) {
        std::size_t e = word.find_first_of("eE");
        std::string_view mantissa = word.substr(0, e);
        if (e != std::string_view::npos) {
            std::string_view exponent = word.substr(e + 1);
            if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
                exponent.remove_prefix(1);
            }
            if (exponent.empty() || !all_digits(exponent)) return false;
        }
        if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) {
            mantissa.remove_prefix(1);
        }
        std::size_t point = mantissa.find('.');
        std::string_view whole = mantissa.substr(0, point);
        std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        return all_digits(whole) && all_digits(fraction) && whole.size() + fraction.size() > 0;
    }

    // Bytes of the valid UTF-8 character at text[at], decoded to its code
    // point and checked against the ranges its length may hold; 1 when no
    // valid character starts there.
    static std::size_t character_bytes(std::string_view text, std::size_t at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t n = (lead & 0xE0) == 0xC0   ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 1;
        if (n == 1 || at + n > text.size()) return 1;
        std::uint32_t point = lead & (0x7Fu >> n);
        for (std::size_t i = 1; i < n; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return 1;
            point = point << 6 | (next & 0x3Fu);
        }
        const std::uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        bool valid = point >= lowest[n] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        return valid ? n : 1;
    }

    int at(std::size_t ahead) const {
        return pos_ + ahead < t_.size() ? static_cast<unsigned char>(t_[pos_ + ahead]) : -1;
    }
    int peek() const { return at(0); }
    int get() {
        int c = peek();
        if (c < 0) {
            ended_ = true;
            return c;
        }
        ++pos_;
        last_ = c;
        return c;
    }
    bool skip_space() {
        while (is_space(peek())) get();
        if (peek() >= 0) return true;
        ended_ = true;
        return false;
    }
    bool word_ends_here() const {
        int c = peek();
        return c < 0 || c == ' ' || c == '\t' || c == '\n' || (c == '\r' && at(1) == '\n');
    }
    bool first_word(std::string& word) {
        if (!skip_space()) return false;
        while (!word_ends_here()) word += static_cast<char>(get());
        return true;
    }
    bool drop_line() {
        for (int c = get(); c != '\n'; c = get()) {
            if (c < 0) return false;
        }
        return true;
    }
    console::read_result refuse(const std::string& word) {
        refused_ = word.substr(0, kept_bytes(word, 19));
        return drop_line() ? console::read_result::not_a_number : console::read_result::ended;
    }

    std::string_view t_;
    std::size_t pos_ = 0;
    int last_ = -1;
    bool ended_ = false;
    std::string refused_;
};
