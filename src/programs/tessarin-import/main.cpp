// tessarin-import: makes customers or a month's bills from a CSV sheet, all
// rows or none; see tessarin-import(1). No login: it works with the
// caller's own permissions on the files.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "front/messages.hpp"
#include "front/program.hpp"
#include "front/streams.hpp"
#include "import/import_texts.hpp"
#include "import/register_import.hpp"
#include "import/sheet_file.hpp"
#include "import/sheet_reader.hpp"
#include "programs/tessarin-import/command_line.hpp"
#include "report/formats/output_stream.hpp"
#include "storage/register_output.hpp"

namespace {

int refuse_sheet(const std::string& name, const std::vector<import::problem>& problems) {
    for (const std::string& line : import::refusal_lines(name, problems)) front::complain(line);
    return front::exit_failed;
}

// The listing of what was made, once it is durable and the lock is gone.
bool tell_made(const import::outcome& o, const import::invocation& inv) {
    storage::result<storage::file> out = front::standard_output();
    if (!out.ok()) {
        front::say_lost_output(out.error.err);
        return false;
    }
    report::output_stream stream(out.value);
    import::write_made(o, inv.dry_run, inv.output, stream);
    if (storage::status s = stream.finish(); !s.ok()) {
        front::say_lost_output(s.err);
        return false;
    }
    return true;
}

// What became of the import, said once the files are whole: its status.
int told(const import::outcome& o, const import::invocation& inv, const std::string& name) {
    if (!o.problems.empty()) return refuse_sheet(name, o.problems);
    if (o.standing) {
        front::complain(import::standing_refusal(inv.kind, *o.standing));
        return front::exit_failed;
    }
    if (!o.error.ok()) {
        front::complain(front::in_folder(o.error, inv.folder), import::failure_left(o));
        return front::exit_failed;
    }
    return tell_made(o, inv) ? front::exit_done : front::exit_failed;
}

int make_records(const import::invocation& inv, import::request& r, const std::string& name) {
    const std::string folder = inv.folder.empty() ? "." : inv.folder;
    if (!inv.folder.empty() && ::chdir(inv.folder.c_str()) != 0) {
        front::complain(folder + ": cannot open the folder: " + std::strerror(errno) + "; " +
                        import::nothing_made);
        return front::exit_failed;
    }
    // A folder that holds none of the data files is the wrong one, unless a
    // new register is meant to start there.
    if (!inv.new_register && !storage::holds_register(".")) {
        front::complain(folder +
                        ": no register here (no cust.txt, bill1.txt, cus.txt or bi.txt); " +
                        "--new starts one; " + import::nothing_made);
        return front::exit_failed;
    }
    int status = front::exit_done;
    const auto tell = [&](const import::outcome& o) { status = told(o, inv, name); };
    import::import_rows(r, tell);
    return status;
}

// The sheet's rows as records to make, or the refusal of the sheet. The
// bytes are gone once the rows are read: their memory serves what the
// import makes.
std::optional<int> read_request(const import::invocation& inv, const std::string& name,
                                import::request& r) {
    // Read whole before the lock, from where the program was started.
    storage::result<std::string> bytes = import::read_sheet_file(inv.sheet);
    if (!bytes.ok()) {
        front::complain(front::named(bytes.error, name), import::nothing_made);
        return front::exit_failed;
    }
    import::sheet_cursor cursor(bytes.value);
    std::vector<import::problem> problems;
    r.rows = import::read_rows(inv.kind, cursor, problems);
    if (const std::optional<import::sheet_fault>& fault = cursor.fault())
        return refuse_sheet(name, {{import::problem_kind::shape, fault->line, fault->what}});
    // A header of other columns leaves no row to look at in the register.
    if (!problems.empty() && problems.front().kind == import::problem_kind::column)
        return refuse_sheet(name, problems);
    r.field_problems = std::move(problems);
    if (r.rows.rows_read == 0) {
        front::complain(name + ": no rows below the header; " + import::nothing_made);
        return front::exit_failed;
    }
    return std::nullopt;
}

int import_sheet(const import::invocation& inv) {
    const std::string name = import::sheet_name(inv.sheet);
    import::request r{.kind = inv.kind,
                      .rows = {},
                      .field_problems = {},
                      .dry_run = inv.dry_run,
                      .again = inv.again};
    if (const std::optional<int> refused = read_request(inv, name, r)) return *refused;
    return make_records(inv, r, name);
}

int run(int argc, char** argv) {
    import::invocation inv;
    std::string answer;
    const front::parse_outcome parsed = import::parse_command_line(argc, argv, inv, answer);
    // Not even a complaint goes into the register.
    if (storage::refuse_streams_onto_register(front::program_name(), {.folder = inv.folder}))
        return front::exit_usage;
    if (parsed != front::parse_outcome::run) return front::answer_or_refuse(parsed, answer);
    return import_sheet(inv);
}

}  // namespace

int main(int argc, char** argv) {
    front::start("tessarin-import", process::broken_pipe::is_an_error);
    // Blocks given back stay with the process: the sheet's fields, freed
    // once its rows are read, hold the records made without the page faults
    // of fresh memory. (32 MiB is the most the allocator takes; a refusal
    // only costs the time.)
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return front::with_memory_said("", [&] { return run(argc, argv); });
}
