#include "report/register_snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/folder_lock.hpp"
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
        out.missing = !opened.error.about_file && opened.error.err == ENOENT;
        if (!out.missing) out.problem = opened.error;
        return;
    }
    storage::result<off_t> size = opened.value.size();
    if (!size.ok()) {
        out.problem = size.error;
        return;
    }
    out.file = std::move(opened.value);
    out.size = static_cast<std::uint64_t>(size.value);
}

// Opens a record file again, more times; an open that fails or finds
// another file there (a program that keeps no lock) just means fewer.
void open_more(std::size_t count, snapshot_file& out) {
    struct stat first {};
    if (!out.open() || ::fstat(out.file.fd(), &first) < 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        storage::result<storage::file> again = storage::open_plain_file(out.path, O_RDONLY, 0);
        struct stat st {};
        if (!again.ok()) return;
        if (::fstat(again.value.fd(), &st) < 0 || st.st_dev != first.st_dev ||
            st.st_ino != first.st_ino)
            return;
        out.more.push_back(std::move(again.value));
    }
}

void open_record_file(const char* path, std::size_t record_size,
                      const std::function<std::size_t(std::uint64_t, std::size_t)>& opens_for,
                      snapshot_file& out) {
    open_snapshot_file(path, out);
    if (opens_for && out.open()) {
        const std::size_t opens = opens_for(out.size, record_size);
        if (opens > 1) open_more(opens - 1, out);
    }
}

void look_for(const char* path, leftover& out) {
    out.path = path;
    struct stat st {};
    if (::lstat(path, &st) == 0) {
        out.present = true;
        out.plain = S_ISREG(st.st_mode);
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
      customer_counter_new(in_folder(dir, "cus.txt.new")),
      bill_counter_new(in_folder(dir, "bi.txt.new")),
      folder_(dir.empty() ? "." : dir) {}

storage::status take_snapshot(
    const register_paths& paths, files_wanted wanted, register_snapshot& out,
    const std::function<std::size_t(std::uint64_t, std::size_t)>& opens_for) {
    storage::folder_lock lock;
    if (storage::status s = lock.acquire(paths.folder(), storage::folder_lock::kind::shared);
        !s.ok()) {
        return s;
    }
    const bool everything = wanted == files_wanted::everything;
    const bool records = everything || wanted == files_wanted::records;
    if (records || wanted == files_wanted::customers) {
        open_record_file(paths.customers.c_str(), storage::customer_layout::size, opens_for,
                         out.customers);
    }
    if (records || wanted == files_wanted::bills) {
        open_record_file(paths.bills.c_str(), storage::bill_layout::size, opens_for, out.bills);
    }
    if (everything) {
        open_snapshot_file(paths.customer_counter.c_str(), out.customer_counter);
        open_snapshot_file(paths.bill_counter.c_str(), out.bill_counter);
        look_for(paths.bill_rewrite.c_str(), out.bill_rewrite);
        look_for(paths.customer_counter_new.c_str(), out.customer_counter_new);
        look_for(paths.bill_counter_new.c_str(), out.bill_counter_new);
    }
    lock.release();
    return storage::status::success();
}

}  // namespace report
