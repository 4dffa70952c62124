// How a stored name is shown to a person. A name is whatever bytes were
// typed or planted in a record; shown as they are, a control byte could move
// the cursor, clear the screen or set the window title. So each control byte
// (0x01-0x1F, 0x7F) and each UTF-8 encoded C1 control (C2 80 to C2 9F) is
// shown as "?"; every other byte, UTF-8 letters included, is shown as
// stored. The stored bytes themselves are never changed.
#pragma once

#include <string>
#include <string_view>

namespace console {

// Appends stored to out as it is shown on a screen.
void append_screen_name(std::string& out, std::string_view stored);

// stored as it is shown on a screen.
std::string screen_name(std::string_view stored);

// Whether stored holds anything that append_screen_name would mask.
bool has_screen_controls(std::string_view stored);

}  // namespace console
