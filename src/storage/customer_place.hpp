// The customer a bill is made for: found before the units are asked for,
// and read again under the lock of the append, so that the bill carries the
// customer as the customer file holds it then. The file stays open in
// between, so that it cannot be mistaken for another: while its name still
// holds it (the file is only ever appended to), the record is read again at
// its place alone; a customer file replaced meanwhile, by a correction or a
// removal, is searched afresh.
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
    // The first customer in the customer file carrying the number, as find_customer
    // finds it.
    result<std::optional<customer>> find(std::int32_t customer_number);
    // After a find that found one: the first customer carrying its number in
    // the customer file as it is now; empty when none does (or the file is gone).
    result<std::optional<customer>> find_again();

  private:
    file found_in_;
    file_id id_;
    off_t at_ = 0;
    std::int32_t number_ = 0;
};

}  // namespace storage
