/*
 * Builds the one-line messages of the programs and sends them to standard error. A storage status
 * may first have its path rewritten by in_folder or named; fault_text then turns it into words,
 * and both forms of complain end in the single write that puts the program's name in front.
 */
#include "front/messages.hpp"

#include <unistd.h>

#include <cstring>

#include "front/program.hpp"
#include "front/streams.hpp"

namespace front {

void complain(std::string_view text) {
    std::string line = std::string(program_name()) + ": ";
    line += text;
    line += '\n';
    // Standard error is the last word: what it cannot take is lost.
    (void)write_output(STDERR_FILENO, line);
}

std::string fault_text(const storage::status& s) {
    std::string text;
    if (!s.path.empty()) text = s.path + ": ";
    // A refusal has its own wording by kind; op and err are read only for a failed call.
    if (!s.is(storage::error_kind::failed_call)) return text + storage::refusal_text(s.kind);
    text += "cannot ";
    text += s.op;
    // With no error number the text ends after the operation, as in "cannot read".
    if (s.err != 0) {
        text += ": ";
        text += std::strerror(s.err);
    }
    return text;
}

void complain(const storage::status& s, std::string_view not_done) {
    std::string text = fault_text(s);
    if (!not_done.empty()) {
        text += "; ";
        text += not_done;
    }
    complain(text);
}

std::string path_in(const std::string& folder, const std::string& name) {
    // An empty name stays empty, so in_folder leaves a status without a path as it is and
    // fault_text adds no prefix.
    if (folder.empty() || name.empty() || name.starts_with('/')) return name;
    if (name == ".") return folder;
    // Both "d" and "d/" give "d/cust.txt".
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

storage::status in_folder(storage::status s, const std::string& folder) {
    s.path = path_in(folder, s.path);
    return s;
}

storage::status named(storage::status s, const std::string& given) {
    if (s.is(storage::error_kind::failed_call)) s.path = given;
    return s;
}

std::string output_left(const std::string& file, bool file_was_there) {
    return file_was_there ? file + " is unchanged" : nothing_written;
}

int usage_error(std::string_view complaint) {
    complain(complaint);
    complain(std::string("try '") + program_name() + " --help'");
    return exit_usage;
}

}  // namespace front
