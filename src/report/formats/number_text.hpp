// Numbers as the report writes them: integers in decimal, prices and totals
// with the digits the bill display shows ("%f": six after the point). Done
// with to_chars, which needs no locale and no allocation and gives the same
// correctly rounded digits as printf, much faster.
#pragma once

#include <cstddef>
#include <cstdint>

namespace report {

// Enough for any int32 and for "%f" of any float, or of any float times
// any int32.
inline constexpr std::size_t number_text_room = 64;

// Each writes at dst (which has number_text_room bytes) and returns the end.
char* put_integer(char* dst, std::int32_t value);
// "%f" of value: "nan", "-nan", "inf" or "-inf" when it is not finite.
char* put_fixed6(char* dst, double value);

}  // namespace report
