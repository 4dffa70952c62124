// scan_driver customers|bills|delete DIR NUMBER: one scan as the program
// does it and nothing else, so that callgrind counts what a record costs:
//   customers  the search of generate_bill for customer NUMBER
//   bills      the search of display_bill for bill NUMBER of customer NUMBER
//   delete     the rewrite of delete_bill for bill NUMBER
// Exit status 0 when the record was found (or, for delete, the file replaced).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "storage/bill_rewrite.hpp"
#include "storage/records.hpp"
#include "storage/searches.hpp"

using namespace storage;

namespace {

bool customer_found(std::int32_t number) {
    auto found = storage::find_customer(number);
    return found.ok() && found.value && found.value->number == number;
}

bool bill_found(std::int32_t number) {
    auto found = storage::find_bill(number, number);
    return found.ok() && found.value && found.value->number == number;
}

bool rewrite(std::int32_t number) {
    result<dropped_bills> r = drop_bills(number);
    return r.ok() && r.value.replaced;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || ::chdir(argv[2]) < 0) return 2;
    auto number = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
    bool ok = std::strcmp(argv[1], "customers") == 0 ? customer_found(number)
              : std::strcmp(argv[1], "bills") == 0   ? bill_found(number)
              : std::strcmp(argv[1], "delete") == 0  ? rewrite(number)
                                                     : false;
    return ok ? 0 : 1;
}
