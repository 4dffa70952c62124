// Numbers as the report writes them: integers in decimal, prices and totals
// with the digits the bill display shows ("%f": six after the point). Done
// with to_chars, which needs no locale and no allocation and gives the same
// correctly rounded digits as printf, much faster.
#pragma once

#include <cstddef>
#include <cstdint>

namespace report {

// Enough for any int64 and for "%f" of any double (309 digits before the
// point): a sum of many totals may be far beyond any one of them.
inline constexpr std::size_t number_text_room = 320;

// Each writes at dst (which has number_text_room bytes) and returns the end.
char* put_integer(char* dst, std::int64_t value);
// "%f" of value: "nan", "-nan", "inf" or "-inf" when it is not finite.
char* put_fixed6(char* dst, double value);

}  // namespace report
