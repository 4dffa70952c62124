// Names for the cases of a parameterised test, made from the words that
// describe each case: GoogleTest takes only letters, digits and underscores.
#pragma once

#include <string>
#include <string_view>

namespace support {

// "a link to a FIFO" -> "a_link_to_a_FIFO".
std::string case_name(std::string_view what);

// The name generator of a table whose rows say what they are in `what`.
struct named_by_what {
    template <class param_info>
    std::string operator()(const param_info& info) const {
        return case_name(info.param.what);
    }
};

}  // namespace support
