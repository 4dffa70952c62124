// What an operation that makes something gives back: the thing made, and an
// error that says whether it worked. The value means nothing when the error
// is set, unless the operation says otherwise.
#pragma once

#include "storage/status.hpp"

namespace storage {

// Error is anything with ok(): a status for the file operations, the
// operator's text for the login settings.
template <class T, class Error = status>
struct [[nodiscard]] result {
    Error error{};
    T value{};

    bool ok() const { return error.ok(); }
};

}  // namespace storage
