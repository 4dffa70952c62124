// Whether a stored name holds the part asked for with --name, case aside.
// Names are whatever bytes were typed: a name that is valid UTF-8 is
// compared by whole characters under Unicode simple case folding, with no
// normalisation (a precomposed letter is not its decomposed form); any
// other name byte for byte, ASCII letters folded, so that a Latin-1 name
// is found by its ASCII letters and by its own bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

class name_part {
  public:
    explicit name_part(std::string_view part);

    bool found_in(std::string_view name) const;

  private:
    std::string bytes_;
    // The part's characters folded; empty when it is not valid UTF-8.
    std::vector<char32_t> folded_;
    bool valid_utf8_ = false;
};

// The character that c is compared as.
char32_t case_folded(char32_t c);

}  // namespace report
