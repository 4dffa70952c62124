// Reading what the program wrote to the operator: counting and finding its
// texts, and the numbers it gave out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace support {

std::size_t count(std::string_view text, std::string_view needle);
bool contains(std::string_view text, std::string_view needle);

// The decimal numbers that directly follow each occurrence of prefix, in
// order. A number at the very end of the text may have been cut short, so
// it is taken only when something follows it, or when whole_at_end is set.
std::vector<std::int64_t> numbers_after(std::string_view text, std::string_view prefix,
                                        bool whole_at_end = true);

// The exit status a piped run of one action must end with, its input
// ending after that action's answers: 0 when the action asked its last
// question, 1 when it ended before (it stops the run: the lines after it
// were meant for the questions it skipped).
int piped_action_status(std::string_view output, std::string_view last_question);

}  // namespace support
