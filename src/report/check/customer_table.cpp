/*
 * Adds each record to both tables together, since find's position must index the same record's
 * fingerprint.
 */
#include "report/check/customer_table.hpp"

#include "storage/coding.hpp"
#include "storage/records.hpp"

namespace report {

void customer_table::add(const unsigned char* image) {
    positions_.add(storage::customer_number_of(image));
    fingerprints_.push_back(fingerprint_(image + storage::customer_layout::name));
}

}  // namespace report
