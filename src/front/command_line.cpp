#include "front/command_line.hpp"

#include <getopt.h>

#include <charconv>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"

namespace front {
namespace {

// getopt_long's code for a long option: the index of its entry above any
// letter, so that a message names the option as it was written.
constexpr int first_long_code = 1000;

// getopt_long's tables for the program's options.
struct getopt_tables {
    std::string letters;
    std::vector<struct option> long_options;
};

getopt_tables tables_for(std::span<const option_entry> options) {
    // "-" first: words that are no option come back in their place (code
    // 1), whatever POSIXLY_CORRECT says; ":" next: a missing value is told
    // apart from an unknown option.
    getopt_tables t{"-:", {}};
    for (std::size_t i = 0; i < options.size(); ++i) {
        const option_entry& o = options[i];
        if (o.letter != 0) {
            t.letters += o.letter;
            if (o.takes_value) t.letters += ':';
        }
        if (o.word != nullptr) {
            t.long_options.push_back({o.word, o.takes_value ? required_argument : no_argument,
                                      nullptr, first_long_code + static_cast<int>(i)});
        }
    }
    t.long_options.push_back({nullptr, 0, nullptr, 0});
    return t;
}

// The option a getopt_long code stands for, and how it was written.
const option_entry* entry_of(int code, std::span<const option_entry> options, std::string& typed) {
    if (code >= first_long_code) {
        const auto index = static_cast<std::size_t>(code - first_long_code);
        if (index >= options.size()) return nullptr;
        typed = std::string("--") + options[index].word;
        return &options[index];
    }
    for (const option_entry& o : options) {
        if (o.letter != 0 && o.letter == code) {
            typed = std::string("-") + o.letter;
            return &o;
        }
    }
    return nullptr;
}

// "unknown option --bogus", or "option --o is ambiguous (--one, --other)"
// when what was typed starts more than one long option.
std::string long_option_trouble(std::string_view word, std::span<const option_entry> options) {
    const std::string_view typed = word.substr(0, word.find('='));
    const std::string_view start = typed.substr(std::min<std::size_t>(2, typed.size()));
    std::vector<std::string> names;
    for (const option_entry& o : options) {
        if (o.word != nullptr && std::string_view(o.word).starts_with(start))
            names.push_back(std::string("--") + o.word);
    }
    if (names.size() < 2) return "unknown option " + std::string(typed);
    std::string text = "option " + std::string(typed) + " is ambiguous (";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text + ")";
}

// What getopt_long could not take: word is the argument it stopped at,
// code its optopt. A short option is named by its letter, which may stand
// inside "-xyz".
std::string not_taken(std::string_view word, int code, std::span<const option_entry> options,
                      const char* negative_number_goes) {
    std::string typed;
    if (code >= first_long_code && entry_of(code, options, typed) != nullptr)
        return typed + " takes no value";
    if (negative_number_goes != nullptr && is_negative_number(word)) {
        return "unknown option " + std::string(word) + " (a number that begins with a dash goes " +
               negative_number_goes + " " + std::string(word) + ")";
    }
    if (code != 0) return std::string("unknown option -") + static_cast<char>(code);
    return long_option_trouble(word, options);
}

// Adds one option taken by getopt_long; the complaint if it cannot be.
std::optional<std::string> take(const option_entry& entry, std::string typed, const char* value,
                                command_words& out) {
    if (!entry.takes_value) {
        if (!out.has(entry.key)) out.options.push_back({&entry, std::move(typed), {}});
        return std::nullopt;
    }
    if (*value == '\0' && !entry.may_be_empty) return typed + " needs a value";
    if (out.has(entry.key)) return typed + " given more than once";
    out.options.push_back({&entry, std::move(typed), value});
    return std::nullopt;
}

}  // namespace

int answer_or_refuse(parse_outcome outcome, const std::string& text) {
    if (outcome == parse_outcome::misused) return usage_error(text);
    return tell(text) ? exit_done : exit_failed;
}

const given_option* command_words::find(int key) const {
    for (const given_option& g : options) {
        if (g.entry->key == key) return &g;
    }
    return nullptr;
}

std::optional<std::string> read_command_line(int argc, char** argv,
                                             std::span<const option_entry> options,
                                             command_words& out, const char* negative_number_goes) {
    const getopt_tables t = tables_for(options);
    optind = 0;  // a fresh scan, also when called more than once
    opterr = 0;  // the messages are ours
    for (;;) {
        // The word getopt_long looks at next, also within "-xyz".
        const int at = optind > 0 ? optind : 1;
        const int code = getopt_long(argc, argv, t.letters.c_str(), t.long_options.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            out.words.emplace_back(optarg);
            continue;
        }
        std::string typed;
        if (code == ':') {
            (void)entry_of(optopt, options, typed);
            return typed + " needs a value";
        }
        const option_entry* entry = code == '?' ? nullptr : entry_of(code, options, typed);
        if (entry == nullptr) return not_taken(argv[at], optopt, options, negative_number_goes);
        if (auto complaint = take(*entry, std::move(typed), optarg, out)) return complaint;
    }
    for (int i = optind; i < argc; ++i) out.words.emplace_back(argv[i]);
    return std::nullopt;
}

std::optional<std::string> read_number(std::string_view named, const std::string& text,
                                       std::int32_t& out) {
    const std::string_view typed(text);
    const std::string_view digits = typed.substr(typed.starts_with('-') ? 1 : 0);
    const std::string prefix = std::string(named) + ": " + text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return prefix + " is not a number";
    // Parsed whole, sign and all, so that the lowest int32 is in range.
    std::int32_t value = 0;
    auto [stop, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (ec != std::errc() || stop != typed.data() + typed.size())
        return prefix + " is out of range (-2147483648 to 2147483647)";
    out = value;
    return std::nullopt;
}

bool is_negative_number(std::string_view word) {
    // No option of the programs is a digit or a point.
    return word.size() >= 2 && word[0] == '-' &&
           ((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
}

std::string no_command(std::string_view command_list) {
    return "no command given: " + std::string(command_list);
}

std::string unknown_command(std::string_view word, std::string_view command_list) {
    return "unknown command " + std::string(word) + " (" + std::string(command_list) + ")";
}

std::string not_expected(const std::vector<std::string>& words, std::size_t from) {
    std::string text = "not expected here:";
    for (std::size_t i = from; i < words.size(); ++i) text += " " + words[i];
    return text;
}

}  // namespace front
