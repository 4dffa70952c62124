/*
 * Finds repeats by sorting the numbers that did not rise and looking each up among those that did.
 */
#include "report/number_tally.hpp"

#include <algorithm>

namespace report {

void number_tally::for_each_repeat(const std::function<void(std::int32_t, std::size_t)>& repeated) {
    std::sort(others_.begin(), others_.end());
    for (std::size_t i = 0; i < others_.size();) {
        std::size_t j = i;
        while (j < others_.size() && others_[j] == others_[i]) ++j;
        // The rising numbers hold no value twice, so they add at most one: 1, 2, 3, 2, 2 gives 2
        // on three records.
        const std::size_t records =
            (j - i) + (std::binary_search(rising_.begin(), rising_.end(), others_[i]) ? 1 : 0);
        if (records > 1) repeated(others_[i], records);
        i = j;
    }
}

}  // namespace report
