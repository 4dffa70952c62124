// Where a text too long for a name field is cut. A name is kept to a
// number of bytes; a cut that falls inside a character would leave half of
// it, and the stored name would no longer read as UTF-8. So the cut moves
// back to the start of a character when the bytes at the cut are a valid
// UTF-8 sequence that the text completes; any other bytes (Latin-1 and the
// like) are cut where the limit falls.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// How many bytes of text to keep, at most limit. text must hold the bytes
// after the limit that a character crossing it would need (three at most).
std::size_t cut_length(std::string_view text, std::size_t limit);

}  // namespace console
