/*
 * Sorts what was read at a mark's name into cases and reports at most one finding for it. The
 * checks in check_mark go from the outside in: whether it could be read, whether it is there, what
 * sort of file it is, whether its bytes parse, and last whether the customer file shows its
 * change. Each step relies on those before it, so their order matters. Only a mark that passes
 * them all gets the command that finishes it.
 */
#include "report/check/mark_check.hpp"

#include <cinttypes>
#include <string>

#include "report/check/remedies.hpp"
#include "storage/coding.hpp"

namespace report {
namespace {

void not_a_mark(findings& found, const char* path, const char* why) {
    found.add(path, finding_kind::edit_mark, "is not a mark Tessarin wrote",
              "remove it: " + under_lock(found.words(), "rm %F", path) + "; " + why);
}

// Whether the customer file holds the mark's customer on one record, with
// the new value already; a failed read of the record is handed back.
storage::status shown(const known_customers& customers, const storage::edit_mark& m, bool& shows) {
    shows = false;
    // A customer who is missing or on several records leaves shows false and is no error, since no
    // single record could be compared with the mark.
    const std::size_t position = customers.table.find(m.customer);
    if (position == customer_table::none || customers.on_several(m.customer))
        return storage::status::success();
    storage::customer_image image{};
    // The table gives the record's place in the file, counted in records, so the byte offset is
    // that place times the record size.
    storage::result<std::size_t> got = customers.file.read_full_at(
        image.data(), image.size(), static_cast<off_t>(position * storage::customer_layout::size));
    if (!got.ok()) return got.error;
    // The length is tested first, so that a record read only in part is never decoded; it counts
    // as not showing the change.
    shows =
        got.value == image.size() && storage::shows_mark(m, storage::decode_customer(image.data()));
    return storage::status::success();
}

std::string unfinished(const storage::edit_mark& m) {
    const bool rename = m.what == storage::mark_kind::rename;
    return finding_text("marks a %s of customer %" PRId32
                        " that did not finish: its bills may still carry the old %s",
                        rename ? "rename" : "new price", m.customer, rename ? "name" : "price");
}

}  // namespace

storage::status check_mark(findings& found, const char* path, const storage::mark_reading& mark,
                           const known_customers* customers) {
    // A failed read goes back to the caller as an error and makes no finding; a mark that is not
    // there gives success, also without one.
    if (!mark.problem.ok()) return mark.problem;
    if (!mark.present) return storage::status::success();
    if (mark.folder) {
        found.add(path, finding_kind::not_plain,
                  "is a folder, where a correction of a customer keeps its mark",
                  "no correction can run while it stands: ask who put it there, and move it out "
                  "of the register's folder");
        return storage::status::success();
    }
    if (!mark.plain) {
        not_a_mark(found, path,
                   "it is not a plain file, and nothing reads it or follows it; no correction "
                   "runs while it stands");
        return storage::status::success();
    }
    const std::optional<storage::edit_mark> m = storage::parse_mark(mark.bytes);
    if (!m) {
        not_a_mark(found, path, "no correction runs while it stands");
        return storage::status::success();
    }
    // This comes after the parsing, so bytes that are no mark are reported even without the
    // customer file. It must come before the call of shown, which dereferences customers.
    if (customers == nullptr) {
        found.add(path, finding_kind::edit_mark, unfinished(*m),
                  "whether it got as far as the customer cannot be told, as the customer file "
                  "was not read whole: mend that first, then check again");
        return storage::status::success();
    }
    bool shows = false;
    if (storage::status s = shown(*customers, *m, shows); !s.ok()) return s;
    if (!shows) {
        not_a_mark(found, path,
                   "the customer file does not show what it names, so none of it was done");
        return storage::status::success();
    }
    // The command is built from the parsed mark, not from the file's raw bytes.
    found.add(path, finding_kind::edit_mark, unfinished(*m),
              "finish it: `" + storage::finishing_command(found.words().edit, *m) +
                  "`; until then tessarin-edit makes no other correction");
    return storage::status::success();
}

}  // namespace report
