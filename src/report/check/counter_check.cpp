/*
 * Judges a number counter in two steps run apart: read_counter takes its content, and
 * check_counter later weighs that against the highest number of its records. At most one finding
 * comes of it: missing, damaged, used up or behind. Remedies that set the counter go through mend,
 * which can give just a lower bound. The records' highest number is used only when their file was
 * read whole.
 */
#include "report/check/counter_check.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/check/quoting.hpp"
#include "report/check/remedies.hpp"

namespace report {
namespace {

// Bytes of a damaged counter shown in its finding.
constexpr std::size_t shown_bytes = 20;

// The numbers that no record shows once they are gone.
const char* gone_numbers(const record_numbers& records) {
    return std::string_view(records.what) == "bill" ? "deleted bills" : "removed customers";
}

// A counter is set from its records only to the least it may hold: the
// numbers of records gone since (deleted bills, removed customers) may lie
// above, and only a backup's counter knows them.
std::string mend(const findings& found, const snapshot_file& counter,
                 const record_numbers& records) {
    // A counter below 0 is damaged: records numbered below 1 ask for 0.
    const std::string least = std::to_string(std::max(records.highest, std::int32_t{0}));
    // A highest number of 41 gives "echo 41", the least that reissues no number on record; 42 and
    // up may have gone with deleted records, hence the advice on the backup.
    return "set it to at least " + least + ": " +
           under_lock(found.words(), "echo " + least + " > %F", counter.path) + "; numbers of " +
           gone_numbers(records) + " above " + least +
           " may have been issued, so take the last backup's counter instead when it is higher";
}

// Once the largest number is issued, every registration or bill fails.
std::string none_left(const record_numbers& records) {
    return finding_text(
        "the register can issue no more %s numbers: start a new register for "
        "new %ss",
        records.what, records.what);
}

void report_damaged(findings& found, const snapshot_file& counter,
                    const storage::counter_content& content, const record_numbers& records) {
    std::string remedy = "the program goes by the highest number in ";
    remedy += records.path;
    remedy += "; ";
    // A partly read record file may hide a higher number, so no command with a figure is offered
    // then.
    remedy += records.known ? mend(found, counter, records)
                            : std::string("numbers of ") + gone_numbers(records) +
                                  " above it may have been issued: ask who changed it by hand, "
                                  "or take it from a backup";
    // The dots go by the file's size: 20 bytes are shown without them, 21 as the first 20 and
    // "...".
    found.add(counter.path, finding_kind::counter,
              "is damaged: it holds " +
                  quoted_bytes(std::string_view(content.first).substr(0, shown_bytes)) +
                  (counter.size > shown_bytes ? "..." : "") +
                  ", not a number as the program reads it",
              remedy);
}

void report_missing(findings& found, const snapshot_file& counter, const record_numbers& records) {
    if (!records.known || !records.any) return;
    // With INT32_MAX on a record there is no next number to set up, so none_left stands in for
    // mend.
    found.add(counter.path, finding_kind::counter,
              finding_text("is missing, while %s has records", records.path),
              records.highest == INT32_MAX
                  ? none_left(records)
                  : finding_text("the next number follows the highest in %s; ", records.path) +
                        mend(found, counter, records));
}

}  // namespace

counter_reading read_counter(snapshot_file& counter) {
    counter_reading reading;
    // A counter that does not open leaves both fields as they started: no content, no failure.
    if (!counter.open()) return reading;
    storage::result<storage::counter_content> content = storage::read_counter_content(counter.file);
    if (content.ok()) {
        reading.content = std::move(content.value);
    } else {
        reading.failed = content.error;
    }
    return reading;
}

void check_counter(findings& found, const snapshot_file& counter, const counter_reading& reading,
                   const record_numbers& records) {
    // Tested first, since a reading without content ends the check in silence just below.
    if (counter.missing) {
        report_missing(found, counter, records);
        return;
    }
    if (!reading.content) return;
    const std::optional<std::int32_t> value = reading.sound();
    if (!value) {
        report_damaged(found, counter, *reading.content, records);
        return;
    }
    // Tested before the records, as a full counter is a finding even when they were not read.
    // Otherwise a highest number of 57 makes 40 a finding but not 60, since deleted numbers may
    // lie above.
    if (*value == INT32_MAX) {
        found.add(counter.path, finding_kind::counter,
                  finding_text("holds %" PRId32 ", the largest number there is", *value),
                  none_left(records));
    } else if (records.known && records.any && *value < records.highest) {
        found.add(counter.path, finding_kind::counter,
                  finding_text("holds %" PRId32 ", behind the highest %s number %" PRId32 " in %s",
                               *value, records.what, records.highest, records.path),
                  "was an old copy put back? " + mend(found, counter, records));
    }
}

}  // namespace report
