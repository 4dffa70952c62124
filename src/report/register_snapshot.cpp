/*
 * Builds the register's path table and fills a snapshot from it in one pass under the folder's
 * shared lock. A register_paths must be made first and outlive the snapshot, whose entries keep
 * raw pointers into its strings. take_snapshot probes the data files' names and opens the wanted
 * record files; a full check goes on to the counters, leftovers, edit mark and sharing group.
 * Trouble with one file is stored in its entry and the pass continues, while a failed lock ends it
 * before anything is looked at.
 */
#include "report/register_snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "front/messages.hpp"
#include "storage/folder_lock.hpp"
#include "storage/new_file_mode.hpp"
#include "storage/plain_file.hpp"
#include "storage/records.hpp"
#include "storage/sys.hpp"

namespace report {
namespace {

void open_snapshot_file(const char* path, snapshot_file& out) {
    out.path = path;
    storage::result<storage::file> opened = storage::open_plain_file(path, O_RDONLY, 0);
    if (!opened.ok()) {
        // Only a failed call with ENOENT counts as missing. A refusal, or another errno such as
        // EACCES, goes to problem, so a file that is there but cannot be opened is not taken for
        // an absent one.
        out.missing =
            opened.error.is(storage::error_kind::failed_call) && opened.error.err == ENOENT;
        if (!out.missing) out.problem = opened.error;
        return;
    }
    storage::result<off_t> size = opened.value.size();
    if (!size.ok()) {
        out.problem = size.error;
        return;
    }
    struct stat st {};
    if (storage::sys().fstat(opened.value.fd(), &st) < 0) {
        out.problem = storage::status::failure("look at", path, errno);
        return;
    }
    out.names = static_cast<std::uint64_t>(st.st_nlink);
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100640 becomes 0640.
    out.mode = st.st_mode & 07777;
    out.group = st.st_gid;
    // Handed over only after the size and fstat calls have both succeeded, so an entry that is
    // open has its names, mode and group filled in.
    out.file = std::move(opened.value);
    out.size = static_cast<std::uint64_t>(size.value);
}

bool any_data_file(const register_paths& paths) {
    for (const storage::register_entry& e : storage::register_table) {
        if (storage::is_data_file(e) && storage::something_at(paths.of(e.file).c_str()))
            return true;
    }
    return false;
}

// A folder that cannot be looked at gives the same empty answer as one that is not shared; the
// failure is not reported.
std::optional<gid_t> sharing_group(const char* folder) {
    struct stat st {};
    if (storage::sys().stat(folder, &st) != 0 || !storage::is_shared_folder(st))
        return std::nullopt;
    return st.st_gid;
}

// Opened under the lock, as the file it stands beside is: the two are
// compared as one moment saw them.
void open_leftover(leftover& out) {
    storage::result<storage::file> opened = storage::open_plain_file(out.path, O_RDONLY, 0);
    if (!opened.ok()) {
        // Gone since it was seen: removed by hand, as check advises.
        if (opened.error.is(storage::error_kind::failed_call) && opened.error.err == ENOENT) {
            out.present = false;
        } else {
            out.unopened = opened.error;
        }
        return;
    }
    storage::result<off_t> size = opened.value.size();
    if (!size.ok()) {
        out.unopened = size.error;
        return;
    }
    out.records = std::move(opened.value);
    out.size = static_cast<std::uint64_t>(size.value);
}

leftover look_for(const register_paths& paths, storage::register_file file) {
    leftover out;
    out.file = file;
    out.path = paths.of(file).c_str();
    struct stat st {};
    // lstat looks at the name itself: a link there is present but not plain, even when it leads
    // nowhere, and so is not opened below.
    if (storage::sys().lstat(out.path, &st) == 0) {
        out.present = true;
        out.plain = S_ISREG(st.st_mode);
        out.folder = S_ISDIR(st.st_mode);
    } else if (errno != ENOENT) {
        out.problem = storage::status::failure("look at", out.path, errno);
    }
    const storage::register_entry& beside = storage::entry_of(storage::entry_of(file).beside);
    // plain starts out true, so present has to be tested as well, or an absent name would be
    // opened.
    if (out.plain && out.present && beside.role == storage::file_role::records) open_leftover(out);
    return out;
}

}  // namespace

register_paths::register_paths(const std::string& dir)
    : given_(dir), folder_(dir.empty() ? "." : dir) {
    for (const storage::register_entry& e : storage::register_table) {
        // Indexed by the enum's value, as of() reads it, so the table's order need not match the
        // enum's.
        paths_[static_cast<std::size_t>(e.file)] = front::path_in(dir, e.name);
    }
}

storage::status take_snapshot(const register_paths& paths, files_wanted wanted,
                              register_snapshot& out) {
    storage::folder_lock lock;
    if (storage::status s = lock.acquire(paths.folder(), storage::folder_lock::kind::shared);
        !s.ok()) {
        return s;
    }
    out.any_data_file = any_data_file(paths);
    const bool everything = wanted == files_wanted::everything;
    const bool records = everything || wanted == files_wanted::records;
    using storage::register_file;
    // An entry that was not asked for keeps its defaults, neither open nor missing and with no
    // problem set.
    if (records || wanted == files_wanted::customers) {
        open_snapshot_file(paths.of(register_file::customers).c_str(), out.customers);
    }
    if (records || wanted == files_wanted::bills) {
        open_snapshot_file(paths.of(register_file::bills).c_str(), out.bills);
    }
    if (everything) {
        open_snapshot_file(paths.of(register_file::customer_counter).c_str(), out.customer_counter);
        open_snapshot_file(paths.of(register_file::bill_counter).c_str(), out.bill_counter);
        for (const storage::register_entry& e : storage::register_table) {
            if (e.role == storage::file_role::transient)
                out.leftovers.push_back(look_for(paths, e.file));
        }
        out.mark_path = paths.of(register_file::edit_mark).c_str();
        out.mark = storage::read_mark(out.mark_path);
        out.shared_by = sharing_group(paths.folder());
    }
    lock.release();
    return storage::status::success();
}

}  // namespace report
