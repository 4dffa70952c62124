// The files of the register as one moment saw them. Under the shared lock
// on the folder the record files (and, for a check, the counters) are
// opened and their sizes noted, and the leftovers looked for; then the lock
// goes, and the open files are read up to those sizes. No change of another
// session can come between the opens, so the files agree with each other,
// and a slow reader (a report piped into a pager) never holds a clerk up.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/edit_mark.hpp"
#include "storage/file.hpp"
#include "storage/records.hpp"
#include "storage/register_output.hpp"
#include "storage/status.hpp"

namespace report {

// Where the files of the register are, as paths to open and to name in
// messages: the bare name in the current folder, "DIR/name" under -C DIR.
// Made once and never moved: a snapshot names its files by pointers to
// these paths.
class register_paths {
  public:
    explicit register_paths(const std::string& dir);
    register_paths(const register_paths&) = delete;
    register_paths& operator=(const register_paths&) = delete;

    const char* folder() const { return folder_.c_str(); }
    // Where the register's files must get no output.
    storage::register_scope scope() const { return {.folder = given_}; }
    const std::string& of(storage::register_file f) const {
        return paths_[static_cast<std::size_t>(f)];
    }

  private:
    std::string given_;
    std::string folder_;
    std::array<std::string, storage::register_table.size()> paths_;
};

struct snapshot_file {
    const char* path = nullptr;
    storage::file file;  // open when the file is there and is a plain file
    bool missing = false;
    // When it is neither open nor missing: why (a refusal or a failure).
    storage::status problem = storage::status::success();
    std::uint64_t size = 0;  // bytes when it was opened
    // When open: its names (hard links), permission bits and group.
    std::uint64_t names = 0;
    mode_t mode = 0;
    gid_t group = 0;

    bool open() const { return file.is_open(); }
};

// A name of the program's transient files, seen in the folder.
struct leftover {
    storage::register_file file{};
    const char* path = nullptr;
    bool present = false;
    bool plain = true;
    bool folder = false;
    storage::status problem = storage::status::success();  // it could not be looked at
    // A plain leftover of a record file, opened to be compared with it;
    // when it is not open, why it could not be.
    storage::file records;
    std::uint64_t size = 0;
    storage::status unopened = storage::status::success();
};

struct register_snapshot {
    snapshot_file customers, bills, customer_counter, bill_counter;
    // For a check: one for each transient file, in the table's order.
    std::vector<leftover> leftovers;
    // For a check: the mark of a correction, read while the lock is held,
    // so that it and the customer file agree.
    storage::mark_reading mark;
    const char* mark_path = nullptr;
    // Something is at one of the data files' names: this is a register.
    bool any_data_file = false;
    // For a check: the folder's group, when its group shares it.
    std::optional<gid_t> shared_by;
};

enum class files_wanted { customers, bills, records, everything };

// Takes the shared lock on the folder (waiting while a change holds it),
// opens the files wanted, notes what check needs and whether anything is at
// the data files' names, and lets the lock go. Fails
// only when the folder itself cannot be opened or locked; each file's own
// trouble is in its entry.
[[nodiscard]] storage::status take_snapshot(const register_paths& paths, files_wanted wanted,
                                            register_snapshot& out);

}  // namespace report
