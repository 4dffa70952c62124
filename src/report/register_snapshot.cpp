#include "report/register_snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/folder_lock.hpp"
#include "storage/new_file_mode.hpp"
#include "storage/plain_file.hpp"
#include "storage/records.hpp"

namespace report {
namespace {

std::string in_folder(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

void open_snapshot_file(const char* path, snapshot_file& out) {
    out.path = path;
    storage::result<storage::file> opened = storage::open_plain_file(path, O_RDONLY, 0);
    if (!opened.ok()) {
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
    if (::fstat(opened.value.fd(), &st) < 0) {
        out.problem = storage::status::failure("look at", path, errno);
        return;
    }
    out.names = static_cast<std::uint64_t>(st.st_nlink);
    out.mode = st.st_mode & 07777;
    out.group = st.st_gid;
    out.file = std::move(opened.value);
    out.size = static_cast<std::uint64_t>(size.value);
}

// Whether anything is at the name; a name that cannot be looked at counts,
// so that opening it says why.
bool something_at(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool any_data_file(const register_paths& paths) {
    return something_at(paths.customers) || something_at(paths.bills) ||
           something_at(paths.customer_counter) || something_at(paths.bill_counter);
}

std::optional<gid_t> sharing_group(const char* folder) {
    struct stat st {};
    if (::stat(folder, &st) != 0 || !storage::is_shared_folder(st)) return std::nullopt;
    return st.st_gid;
}

void look_for(const char* path, leftover& out) {
    out.path = path;
    struct stat st {};
    if (::lstat(path, &st) == 0) {
        out.present = true;
        out.plain = S_ISREG(st.st_mode);
        out.folder = S_ISDIR(st.st_mode);
    } else if (errno != ENOENT) {
        out.problem = storage::status::failure("look at", path, errno);
    }
}

}  // namespace

register_paths::register_paths(const std::string& dir)
    : customers(in_folder(dir, storage::customer_file)),
      bills(in_folder(dir, storage::bill_file)),
      customer_counter(in_folder(dir, storage::customer_counter_file)),
      bill_counter(in_folder(dir, storage::bill_counter_file)),
      bill_rewrite(in_folder(dir, storage::bill_rewrite_file)),
      customer_rewrite(in_folder(dir, storage::customer_rewrite_file)),
      customer_counter_new(in_folder(dir, storage::customer_counter_new_file)),
      bill_counter_new(in_folder(dir, storage::bill_counter_new_file)),
      folder_(dir.empty() ? "." : dir) {}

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
    if (records || wanted == files_wanted::customers) {
        open_snapshot_file(paths.customers.c_str(), out.customers);
    }
    if (records || wanted == files_wanted::bills) {
        open_snapshot_file(paths.bills.c_str(), out.bills);
    }
    if (everything) {
        open_snapshot_file(paths.customer_counter.c_str(), out.customer_counter);
        open_snapshot_file(paths.bill_counter.c_str(), out.bill_counter);
        look_for(paths.bill_rewrite.c_str(), out.bill_rewrite);
        look_for(paths.customer_rewrite.c_str(), out.customer_rewrite);
        look_for(paths.customer_counter_new.c_str(), out.customer_counter_new);
        look_for(paths.bill_counter_new.c_str(), out.bill_counter_new);
        out.shared_by = sharing_group(paths.folder());
    }
    lock.release();
    return storage::status::success();
}

}  // namespace report
