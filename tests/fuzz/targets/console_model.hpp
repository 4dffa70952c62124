// The console reads as the design states them, worked on the whole input
// held in one string: no buffer, no refills. The fuzz target runs it beside
// console::input, which reads through a 64 KiB buffer, and every answer of
// the two must agree, wherever the buffer's edges fall.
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

    console::read_result read_number(std::int32_t& out) {
        if (!skip_space()) return console::read_result::ended;
        std::string number;
        if (peek() == '+' || peek() == '-') number += static_cast<char>(get());
        std::size_t digits = 0;
        while (is_digit(peek())) number += static_cast<char>(get()), ++digits;
        // Past ten digits (leading zeros aside) no value is in range.
        std::size_t first = number.find_first_not_of("+-0");
        bool in_range = digits > 0 && (first == std::string::npos || number.size() - first <= 10);
        long long value = in_range ? std::strtoll(number.c_str(), nullptr, 10) : 0;
        if (!in_range || value < INT32_MIN || value > INT32_MAX) return not_a_number();
        out = static_cast<std::int32_t>(value);
        return console::read_result::ok;
    }

    console::read_result read_real(float& out) {
        if (!skip_space()) return console::read_result::ended;
        std::string number;
        if (peek() == '+' || peek() == '-') number += static_cast<char>(get());
        bool digits = false;
        while (is_digit(peek())) number += static_cast<char>(get()), digits = true;
        if (peek() == '.') {
            number += static_cast<char>(get());
            while (is_digit(peek())) number += static_cast<char>(get()), digits = true;
        }
        if (!digits) return not_a_number();
        if (peek() == 'e' || peek() == 'E') {
            std::size_t sign = at(1) == '+' || at(1) == '-' ? 1 : 0;
            if (is_digit(at(1 + sign))) {
                for (std::size_t i = 0; i < 1 + sign; ++i) number += static_cast<char>(get());
                while (is_digit(peek())) number += static_cast<char>(get());
            }
        }
        float value = std::strtof(number.c_str(), nullptr);
        if (!std::isfinite(value)) return not_a_number();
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

    console::read_result read_line(std::string& line) {
        if (peek() < 0) {
            ended_ = true;
            return console::read_result::ended;
        }
        line.clear();
        for (int c = get(); c != '\n' && c >= 0; c = get()) line += static_cast<char>(c);
        return console::read_result::ok;
    }

    void discard_pending() {
        if (last_ != -1 && last_ != '\n') (void)drop_line();
    }

  private:
    static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_digit(int c) { return c >= '0' && c <= '9'; }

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
    bool drop_line() {
        for (int c = get(); c != '\n'; c = get()) {
            if (c < 0) return false;
        }
        return true;
    }
    console::read_result not_a_number() {
        return drop_line() ? console::read_result::not_a_number : console::read_result::ended;
    }

    std::string_view t_;
    std::size_t pos_ = 0;
    int last_ = -1;
    bool ended_ = false;
};
