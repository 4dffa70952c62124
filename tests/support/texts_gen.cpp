// Writes the program's texts, as tests/e2e/common.defs defines them, into a
// C++ header: each define NAME becomes texts::name, a std::string_view. So
// the tests that are not transcripts take every text from the same place.
//
//   tessarin-texts-gen DEFS HEADER
#include <cstdio>
#include <fstream>
#include <string>

#include "byte_tokens.hpp"
#include "failure.hpp"

namespace {

std::string lower(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// A C++ literal; every byte outside the printable ones as three octal
// digits, which no following digit can lengthen.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += ch;
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DEFS HEADER\n", argv[0]);
        return 2;
    }
    try {
        const support::definitions texts = support::read_definitions(argv[1]);
        std::string header = "// Made by tessarin-texts-gen from " + std::string(argv[1]) +
                             "; edit that file, not this one.\n#pragma once\n\n#include "
                             "<string_view>\n\nnamespace texts {\n\n";
        for (const auto& [name, bytes] : texts) {
            header += "inline constexpr std::string_view " + lower(name) + "{" + literal(bytes) +
                      ", " + std::to_string(bytes.size()) + "};\n";
        }
        header += "\n}  // namespace texts\n";
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << header;
        if (!out.flush()) support::fail_errno(std::string("cannot write ") + argv[2]);
    } catch (const support::failure& f) {
        std::fprintf(stderr, "tessarin-texts-gen: %s\n", f.what());
        return 1;
    }
    return 0;
}
