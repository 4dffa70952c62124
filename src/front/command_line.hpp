// The command line as every program reads it: getopt_long over the
// program's table of options, the words that are no option kept in their
// place, and every message the program's own, never the option library's:
// "unknown option --bogus", "option --o is ambiguous (--one, --other)",
// "--help takes no value", "-C needs a value", "-C given more than once".
// A long option may be written "--bill 5" or "--bill=5" and shortened while
// it stays unambiguous; after "--" every word is a word.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace front {

struct option_entry {
    int key;                     // the program's own name for the option
    char letter = 0;             // written -x; 0 for none
    const char* word = nullptr;  // written --word; none when null
    bool takes_value = false;    // the next word, or what follows "=" or the letter
    bool may_be_empty = false;   // "" is a value, not a missing one
};

struct given_option {
    const option_entry* entry = nullptr;
    std::string typed;  // "-O", or the long name whole ("--output-format")
    std::string value;
};

struct command_words {
    // In the order given. One with a value is there once at most; a flag
    // given twice counts once.
    std::vector<given_option> options;
    std::vector<std::string> words;

    const given_option* find(int key) const;
    bool has(int key) const { return find(key) != nullptr; }
};

// What a program's reading of its command line comes to.
enum class parse_outcome {
    run,      // the program has what it needs to run
    answer,   // the help or the version is in the answer, for standard output
    misused,  // the complaint is in the answer, for standard error
};

// The end of a run that is not run: the answer told (status 0, or 1 when
// standard output cannot take it), or the complaint said as a usage error.
int answer_or_refuse(parse_outcome outcome, const std::string& text);

// Reads argv[1] on. The complaint, or nothing when every option was taken.
// getopt takes a number below 0 for options: where negative_number_goes
// is given, the complaint about one says so ("unknown option -5 (a number
// that begins with a dash goes after --, as in -- -5)" for "after --, as
// in --").
std::optional<std::string> read_command_line(int argc, char** argv,
                                             std::span<const option_entry> options,
                                             command_words& out,
                                             const char* negative_number_goes = nullptr);

// A decimal number in the int32 range: digits, a minus before them for one
// below zero, and nothing else; else the complaint, naming what was typed
// ("--bill: 12x is not a number").
std::optional<std::string> read_number(std::string_view named, const std::string& text,
                                       std::int32_t& out);

// Whether word begins as a number with a minus does ("-5", "-2.5").
bool is_negative_number(std::string_view word);

// "no command given: a, b or c"
std::string no_command(std::string_view command_list);
// "unknown command x (a, b or c)"
std::string unknown_command(std::string_view word, std::string_view command_list);
// "not expected here: x y", for words[from] on.
std::string not_expected(const std::vector<std::string>& words, std::size_t from);

}  // namespace front
