#include "command_line.hpp"

#include <getopt.h>

namespace passwd {
namespace {

constexpr int version_option = 1000;
constexpr int folder_option = 1001;

constexpr struct option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"folder", required_argument, nullptr, folder_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

command_line usage_error(std::string error) {
    command_line c;
    c.what = command_line::action::usage_error;
    c.error = std::move(error);
    return c;
}

// The option getopt_long could not take: a long one is named by the word
// itself, a short one by its letter (which may stand inside "-xyz").
std::string unknown_option(char** argv, int optopt_seen) {
    if (optopt_seen != 0) return std::string("unknown option -") + static_cast<char>(optopt_seen);
    return std::string("unknown option ") + argv[optind - 1];
}

}  // namespace

const char* const usage_text = "usage: tessarin-passwd [-o FILE] [--folder DIR] USER\n";

const char* const help_text =
    "usage: tessarin-passwd [-o FILE] [--folder DIR] USER\n"
    "Makes the login settings of Tessarin: the user name USER and a hash of\n"
    "its password. On a terminal the password is asked twice, without echo;\n"
    "otherwise one line of standard input is the password.\n"
    "\n"
    "  -o, --output FILE  write the settings to FILE, replacing it only once\n"
    "                     they are complete (without -o they go to standard\n"
    "                     output); a new FILE gets mode 0600, an old one keeps\n"
    "                     its owner, group and a mode Tessarin accepts\n"
    "      --folder DIR   the register's folder, an absolute path: Tessarin\n"
    "                     works there wherever it is started; without this\n"
    "                     option, -o over settings that name one keeps it\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n";

command_line read_command_line(int argc, char** argv) {
    command_line c;
    bool help = false;
    bool version = false;
    optind = 0;  // a fresh scan, also when called more than once
    opterr = 0;  // the messages are ours
    for (;;) {
        int option = getopt_long(argc, argv, ":ho:", long_options, nullptr);
        if (option == -1) break;
        switch (option) {
            case 'o':
                c.output = optarg;
                break;
            case 'h':
                help = true;
                break;
            case version_option:
                version = true;
                break;
            case folder_option:
                c.folder = optarg;
                break;
            case ':':
                return usage_error(std::string(argv[optind - 1]) + " needs a " +
                                   (optopt == folder_option ? "folder" : "file") + " name");
            default:
                return usage_error(unknown_option(argv, optopt));
        }
    }
    if (help) {
        c.what = command_line::action::help;
        return c;
    }
    if (version) {
        c.what = command_line::action::version;
        return c;
    }
    if (optind == argc) return usage_error("no user name given");
    if (argc - optind > 1) return usage_error("only one user name may be given");
    c.user = argv[optind];
    // Only after "--" can a word beginning with "-" get here.
    if (!c.user.empty() && c.user[0] == '-') {
        return usage_error("a user name may not begin with \"-\": " + c.user);
    }
    if (c.output && c.output->empty()) return usage_error("-o needs a file name");
    if (c.folder && c.folder->empty()) return usage_error("--folder needs a folder name");
    c.what = command_line::action::make_settings;
    return c;
}

}  // namespace passwd
