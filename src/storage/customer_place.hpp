// The customer a bill is made for: found before the units are asked for,
// and read again under the lock of the append, so that the bill carries the
// customer as cust.txt holds it then. cust.txt stays open in between, so its
// file cannot be mistaken for another: while the name still holds that file
// (which is only ever appended to), the record is read again at its place
// alone; a cust.txt replaced meanwhile, by a correction or a removal, is
// searched afresh.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "storage/file.hpp"
#include "storage/records.hpp"
#include "storage/result.hpp"

namespace storage {

class customer_place {
  public:
    // The first customer in cust.txt carrying the number, as find_customer
    // finds it.
    result<std::optional<customer>> find(std::int32_t customer_number);
    // After a find that found one: the first customer carrying its number in
    // cust.txt as it is now; empty when none does (or cust.txt is gone).
    result<std::optional<customer>> find_again();

  private:
    file found_in_;
    file_id id_;
    off_t at_ = 0;
    std::int32_t number_ = 0;
};

}  // namespace storage
