#include "import/register_import.hpp"

#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>

#include "import/customer_lookup.hpp"
#include "storage/coding.hpp"
#include "storage/counters.hpp"
#include "storage/locked_run.hpp"
#include "storage/record_rewrite.hpp"
#include "storage/record_scan.hpp"

namespace import {
namespace {

// The record file a sheet extends, and where its new content is written.
struct target {
    const char* path;
    const char* temp;
    std::size_t record_size;
    std::size_t number_at;  // where a record's number is
    storage::sequence_of sequence;
};

constexpr target customer_target = {
    storage::customer_file, storage::customer_rewrite_file, storage::customer_layout::size,
    storage::customer_layout::number, storage::sequence_of::customers};
constexpr target bill_target = {storage::bill_file, storage::bill_rewrite_file,
                                storage::bill_layout::size, storage::bill_layout::number,
                                storage::sequence_of::bills};

const target& target_of(sheet_kind kind) {
    return kind == sheet_kind::customers ? customer_target : bill_target;
}

// A sheet's row whose name is not its customer's: a reading on the wrong
// line, or a number mistyped.
struct other_name {
    std::size_t row = 0;
    std::string registered;
};

// Each bill takes its customer's name and price unless its row gives them.
storage::status take_customers(const request& r, customer_lookup& found, made_records& made,
                               std::vector<other_name>& others) {
    using namespace storage::customer_layout;
    storage::status s = found.scan([&](std::size_t row, const unsigned char* customer) {
        const std::string_view registered = storage::name_text(customer + name);
        if (const std::optional<std::string_view> given = r.rows.name_of(row); !given) {
            made.set_name(row, registered);
        } else if (!r.rows.numbered && *given != registered) {
            others.push_back({row, std::string(registered)});
        }
        if (!r.rows.extras_of(row).price)
            made.set_price(row, storage::decode_float(customer + price));
    });
    std::sort(others.begin(), others.end(),
              [](const other_name& a, const other_name& b) { return a.row < b.row; });
    return s;
}

// The old records, read once for their highest number and for the sheet
// among them (the look finds both), and (but for a dry run) copied into
// the new file on the way.
storage::status read_old(const target& t, storage::record_rewrite* copy, standing_sheet& look) {
    const auto note = [&](const unsigned char* records, std::size_t n) { look.feed(records, n); };
    if (copy) {
        // Opened for writing too: a file this process may not write is
        // refused before anything changes.
        if (storage::status s = copy->begin(t.path, t.temp, t.record_size, O_RDWR); !s.ok())
            return s;
        return copy->copy_all(note);
    }
    storage::record_reader reader;
    if (storage::status s = reader.open(t.path, t.record_size); !s.ok()) return s;
    return storage::scan_blocks(reader, [&](const unsigned char* records, std::size_t n) {
        note(records, n);
        return false;
    });
}

// Numbers a restore gives: each once, each above every number issued.
void check_numbers(const std::vector<std::pair<std::size_t, std::int32_t>>& given,
                   std::int32_t last_issued, const char* what, std::vector<problem>& problems) {
    std::unordered_map<std::int32_t, std::size_t> first_line;
    for (const auto& [line, number] : given) {
        const auto [it, fresh] = first_line.try_emplace(number, line);
        const std::string n = std::string(what) + " " + std::to_string(number);
        if (!fresh) {
            problems.push_back({problem_kind::twice, line,
                                n + " again (also on line " + std::to_string(it->second) + ")"});
        } else if (number <= last_issued) {
            problems.push_back({problem_kind::not_above, line,
                                n + " is not above the last " + what + " number issued, " +
                                    std::to_string(last_issued)});
        }
    }
}

// A customer on more than one row of a sheet: each row after its first.
void check_twice(const std::vector<bill_row>& rows, const customer_lookup& found,
                 std::vector<problem>& problems) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t first = found.first_row_of(rows[i].customer);
        if (first == i) continue;
        problems.push_back({problem_kind::twice, rows[i].line,
                            "customer " + std::to_string(rows[i].customer) +
                                " again (also on line " + std::to_string(rows[first].line) + ")"});
    }
}

void check_bills(const request& r, const customer_lookup& found,
                 const std::vector<other_name>& others, std::int32_t last_issued,
                 std::vector<problem>& problems) {
    std::vector<std::pair<std::size_t, std::int32_t>> numbers;
    const std::vector<bill_row>& bills = r.rows.bills;
    auto other = others.begin();
    for (std::size_t i = 0; i < bills.size(); ++i) {
        const bill_row& b = bills[i];
        // Only a problem's text needs it: a sheet of many rows has few.
        const auto who = [&] { return "customer " + std::to_string(b.customer); };
        if (!found.registered(b.customer)) {
            problems.push_back(
                {problem_kind::not_registered, b.line, who() + " is not registered"});
        } else if (other != others.end() && other->row == i) {
            problems.push_back({problem_kind::other_name, b.line,
                                "the name " + quoted(*r.rows.name_of(i)) + " is not " + who() +
                                    "'s, " + quoted(other->registered)});
            ++other;
        }
        if (const std::optional<std::int32_t> n = r.rows.extras_of(i).number)
            numbers.emplace_back(b.line, *n);
    }
    if (r.rows.numbered) {
        check_numbers(numbers, last_issued, "bill", problems);
    } else {
        check_twice(bills, found, problems);
    }
}

void check_customers(const request& r, std::int32_t last_issued, std::vector<problem>& problems) {
    if (!r.rows.numbered) return;
    std::vector<std::pair<std::size_t, std::int32_t>> numbers;
    for (const customer_row& c : r.rows.customers) numbers.emplace_back(c.line, *c.number);
    check_numbers(numbers, last_issued, "customer", problems);
}

// The records the rows make, each with its own number or none yet. A
// bill's name and price are its row's, or its customer's once found.
void make_records(const request& r, made_records& made) {
    if (r.kind == sheet_kind::customers) {
        made.reserve(r.rows.customers.size());
        for (const customer_row& c : r.rows.customers)
            made.add(storage::customer{c.name, c.number.value_or(0), c.price});
        return;
    }
    const std::vector<bill_row>& bills = r.rows.bills;
    made.reserve(bills.size());
    for (std::size_t i = 0; i < bills.size(); ++i) {
        const bill_extras& extras = r.rows.extras_of(i);
        made.add_bill(extras.number.value_or(0), bills[i].customer, r.rows.name_of(i).value_or(""),
                      extras.price.value_or(0), bills[i].units);
    }
}

// The bills, made and given what their customers hold; none when one of
// them is not registered (a problem said apart).
storage::status make_bills(const request& r, customer_lookup& found, made_records& made,
                           std::vector<other_name>& others) {
    make_records(r, made);
    if (storage::status s = take_customers(r, found, made, others); !s.ok()) return s;
    if (!found.all_registered()) made.clear();
    return storage::status::success();
}

// What the look for the sheet in the file compares: nothing for a restore,
// whose numbers already keep it from being made twice, or with --again. It
// finds the file's highest number either way.
standing_sheet look_for(const request& r, std::span<const unsigned char> images) {
    const std::span<const unsigned char> compared =
        r.rows.numbered || r.again ? std::span<const unsigned char>() : images;
    return r.kind == sheet_kind::customers ? standing_sheet::of_customers(compared)
                                           : standing_sheet::of_bills(compared);
}

// The numbers the records take: their own, or the next ones in row order.
// The last number issued afterwards, or nothing when too few are left.
std::optional<std::int32_t> number_records(made_records& made, bool numbered,
                                           std::int32_t last_issued) {
    const std::size_t n = made.count();
    if (!numbered && n > static_cast<std::size_t>(INT32_MAX - last_issued)) return std::nullopt;
    std::int32_t highest = last_issued;
    for (std::size_t i = 0; i < n; ++i) {
        if (!numbered) made.set_number(i, highest + 1);
        highest = std::max(highest, made.number(i));
    }
    return highest;
}

// A block at a time: one write for many records.
storage::status write_images(std::span<const unsigned char> images, const target& t,
                             storage::record_rewrite& copy) {
    const std::size_t block_bytes =
        storage::record_reader::copy_block_bytes / t.record_size * t.record_size;
    for (std::size_t at = 0; at < images.size(); at += block_bytes) {
        const std::size_t n = std::min(block_bytes, images.size() - at);
        if (storage::status s = copy.append(images.data() + at, n); !s.ok()) return s;
    }
    return storage::status::success();
}

void import_locked(const request& r, outcome& o) {
    const target& t = target_of(r.kind);
    customer_lookup found(r.rows.bills);
    std::vector<other_name> others;
    o.made = made_records(r.kind);
    if (r.kind == sheet_kind::bills) {
        if (storage::status s = make_bills(r, found, o.made, others); !s.ok()) {
            o.error = s;
            return;
        }
    } else {
        make_records(r, o.made);
    }
    standing_sheet look = look_for(r, o.made.images());
    storage::record_rewrite copy(storage::record_reader::copy_block_bytes);
    if (storage::status s = read_old(t, r.dry_run ? nullptr : &copy, look); !s.ok()) {
        o.error = s;
        return;
    }
    storage::result<std::int32_t> last =
        storage::last_number_issued(t.sequence, look.highest_number());
    if (!last.ok()) {
        o.error = last.error;
        return;
    }
    if (r.kind == sheet_kind::bills) check_bills(r, found, others, last.value, o.problems);
    if (r.kind == sheet_kind::customers) check_customers(r, last.value, o.problems);
    o.problems.insert(o.problems.end(), r.field_problems.begin(), r.field_problems.end());
    if (!o.problems.empty()) return;
    // Before the counter is raised: a refusal leaves every file as it was.
    o.standing = look.found();
    if (o.standing) return;
    const std::optional<std::int32_t> highest = number_records(o.made, r.rows.numbered, last.value);
    if (!highest) {
        o.error = storage::status::failure("no numbers left for these rows after", t.path, 0);
        return;
    }
    if (r.dry_run) return;
    o.error = storage::record_last_issued(t.sequence, *highest);
    if (!o.error.ok()) return;
    o.counter_raised = true;
    o.error = write_images(o.made.images(), t, copy);
    if (o.error.ok()) o.error = copy.commit();
    o.replaced = copy.replaced();
}

}  // namespace

void import_rows(const request& r, const std::function<void(const outcome&)>& tell) {
    storage::run_locked<outcome>(
        r.dry_run, [&r](outcome& o) { import_locked(r, o); }, tell);
}

}  // namespace import
