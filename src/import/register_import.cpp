#include "import/register_import.hpp"

#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>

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

// The first record of each customer the bills name, as the menu finds it.
// Numbers within a span a few times the sheet's rows are found by their
// distance from the lowest, one look each; others by halving. Memory grows
// with the rows either way.
class customer_lookup {
  public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    explicit customer_lookup(const std::vector<bill_row>& rows) {
        if (rows.empty()) return;
        const auto [lowest, highest] = std::minmax_element(
            rows.begin(), rows.end(),
            [](const bill_row& a, const bill_row& b) { return a.customer < b.customer; });
        low_ = lowest->customer;
        high_ = highest->customer;
        const auto span = static_cast<std::uint64_t>(std::int64_t{high_} - low_) + 1;
        if (span <= 4 * static_cast<std::uint64_t>(rows.size())) {
            by_distance_.assign(span, 0);
            for (const bill_row& b : rows) by_distance_[distance(b.customer)] = 1;
            std::uint32_t places = 0;
            for (std::uint32_t& p : by_distance_)
                if (p != 0) p = ++places;
            found_.resize(places);
            return;
        }
        for (const bill_row& b : rows) wanted_.push_back(b.customer);
        std::sort(wanted_.begin(), wanted_.end());
        wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
        found_.resize(wanted_.size());
    }

    std::size_t size() const { return found_.size(); }

    // Where a customer the bills name is kept, or none.
    std::size_t place_of(std::int32_t number) const {
        if (found_.empty() || number < low_ || number > high_) return none;
        if (!by_distance_.empty()) return std::size_t{by_distance_[distance(number)]} - 1;
        const auto at = std::lower_bound(wanted_.begin(), wanted_.end(), number);
        return at != wanted_.end() && *at == number ? static_cast<std::size_t>(at - wanted_.begin())
                                                    : none;
    }

    std::optional<storage::customer>& at(std::size_t place) { return found_[place]; }
    // A customer the bills name: its record, or none when not registered.
    const std::optional<storage::customer>& of(std::int32_t number) const {
        return found_[place_of(number)];
    }

  private:
    std::size_t distance(std::int32_t number) const {
        return static_cast<std::size_t>(std::int64_t{number} - low_);
    }

    std::int32_t low_ = 0;
    std::int32_t high_ = 0;
    std::vector<std::uint32_t> by_distance_;  // a place + 1, or 0 for a number not named
    std::vector<std::int32_t> wanted_;        // else the numbers named, rising
    std::vector<std::optional<storage::customer>> found_;
};

storage::status find_customers(customer_lookup& found) {
    std::size_t missing = found.size();
    return storage::scan_records(
        storage::customer_file, storage::customer_layout::size, [&](const unsigned char* image) {
            const std::size_t place = found.place_of(storage::customer_number_of(image));
            if (place == customer_lookup::none || found.at(place)) return false;
            found.at(place) = storage::decode_customer(image);
            return --missing == 0;
        });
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
    constexpr std::size_t unseen = 0;  // lines start at 1
    std::vector<std::size_t> first_line(found.size(), unseen);
    for (const bill_row& b : rows) {
        std::size_t& first = first_line[found.place_of(b.customer)];
        if (first == unseen) {
            first = b.line;
            continue;
        }
        problems.push_back({problem_kind::twice, b.line,
                            "customer " + std::to_string(b.customer) + " again (also on line " +
                                std::to_string(first) + ")"});
    }
}

void check_bills(const request& r, const customer_lookup& found, std::int32_t last_issued,
                 std::vector<problem>& problems) {
    std::vector<std::pair<std::size_t, std::int32_t>> numbers;
    for (const bill_row& b : r.rows.bills) {
        const std::optional<storage::customer>& c = found.of(b.customer);
        // Only a problem's text needs it: a sheet of many rows has few.
        const auto who = [&] { return "customer " + std::to_string(b.customer); };
        if (!c) {
            problems.push_back(
                {problem_kind::not_registered, b.line, who() + " is not registered"});
        } else if (!r.rows.numbered && b.name && *b.name != storage::name_text(c->name)) {
            // A reading on the wrong line names another customer than its number.
            problems.push_back({problem_kind::other_name, b.line,
                                "the name " + quoted(*b.name) + " is not " + who() + "'s, " +
                                    quoted(std::string(storage::name_text(c->name)))});
        }
        if (b.number) numbers.emplace_back(b.line, *b.number);
    }
    if (r.rows.numbered) {
        check_numbers(numbers, last_issued, "bill", problems);
    } else {
        check_twice(r.rows.bills, found, problems);
    }
}

void check_customers(const request& r, std::int32_t last_issued, std::vector<problem>& problems) {
    if (!r.rows.numbered) return;
    std::vector<std::pair<std::size_t, std::int32_t>> numbers;
    for (const customer_row& c : r.rows.customers) numbers.emplace_back(c.line, *c.number);
    check_numbers(numbers, last_issued, "customer", problems);
}

// The records the rows make, each with its own number or none yet; a
// bill takes its customer's name and price unless the row gives them.
// Nothing when a bill's customer is not registered (a problem said apart).
void make_records(const request& r, const customer_lookup& found, outcome& o) {
    if (r.kind == sheet_kind::customers) {
        o.customers.reserve(r.rows.customers.size());
        for (const customer_row& c : r.rows.customers)
            o.customers.push_back({c.name, c.number.value_or(0), c.price});
        return;
    }
    o.bills.reserve(r.rows.bills.size());
    for (const bill_row& b : r.rows.bills) {
        const std::optional<storage::customer>& registered = found.of(b.customer);
        if (!registered) {
            o.bills.clear();
            return;
        }
        const storage::customer& c = *registered;
        storage::bill made{.number = b.number.value_or(0), .customer_number = b.customer};
        made.name = b.name ? storage::make_name(*b.name) : c.name;
        made.price = b.price.value_or(c.price);
        made.units = b.units;
        o.bills.push_back(made);
    }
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
template <class Record>
std::optional<std::int32_t> number_records(std::vector<Record>& made, bool numbered,
                                           std::int32_t last_issued) {
    if (!numbered && made.size() > static_cast<std::size_t>(INT32_MAX - last_issued))
        return std::nullopt;
    std::int32_t highest = last_issued;
    for (Record& m : made) {
        if (!numbered) m.number = ++highest;
        highest = std::max(highest, m.number);
    }
    return highest;
}

// The images were made before the numbers were known: each takes its record's.
template <class Record>
void number_images(const std::vector<Record>& made, const target& t,
                   std::vector<unsigned char>& images) {
    for (std::size_t i = 0; i < made.size(); ++i)
        storage::encode_fixed32(images.data() + i * t.record_size + t.number_at,
                                static_cast<std::uint32_t>(made[i].number));
}

// A block at a time: one write for many records.
storage::status write_images(const std::vector<unsigned char>& images, const target& t,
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
    if (r.kind == sheet_kind::bills) {
        if (storage::status s = find_customers(found); !s.ok()) {
            o.error = s;
            return;
        }
    }
    make_records(r, found, o);
    // Made once: the look compares them and the copy writes them.
    std::vector<unsigned char> images =
        r.kind == sheet_kind::customers ? record_images(o.customers) : record_images(o.bills);
    standing_sheet look = look_for(r, images);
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
    if (r.kind == sheet_kind::bills) check_bills(r, found, last.value, o.problems);
    if (r.kind == sheet_kind::customers) check_customers(r, last.value, o.problems);
    o.problems.insert(o.problems.end(), r.field_problems.begin(), r.field_problems.end());
    if (!o.problems.empty()) return;
    // Before the counter is raised: a refusal leaves every file as it was.
    o.standing = look.found();
    if (o.standing) return;
    const std::optional<std::int32_t> highest =
        r.kind == sheet_kind::customers ? number_records(o.customers, r.rows.numbered, last.value)
                                        : number_records(o.bills, r.rows.numbered, last.value);
    if (!highest) {
        o.error = storage::status::failure("no numbers left for these rows after", t.path, 0);
        return;
    }
    if (r.dry_run) return;
    o.error = storage::record_last_issued(t.sequence, *highest);
    if (!o.error.ok()) return;
    o.counter_raised = true;
    if (r.kind == sheet_kind::customers) {
        number_images(o.customers, t, images);
    } else {
        number_images(o.bills, t, images);
    }
    o.error = write_images(images, t, copy);
    if (o.error.ok()) o.error = copy.commit();
    o.replaced = copy.replaced();
}

}  // namespace

void import_rows(const request& r, const std::function<void(const outcome&)>& tell) {
    storage::run_locked<outcome>(
        r.dry_run, [&r](outcome& o) { import_locked(r, o); }, tell);
}

}  // namespace import
