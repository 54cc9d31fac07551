#pragma once
// Numbers read from and written to labels and fields, the same in every locale.

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

// An optional "-" and at least one digit, nothing else, within 32 bits.
std::optional<int32_t> parseWholeNumber(const std::string& text);
// Digits only (no sign, no spaces), up to `most`.
std::optional<int64_t> parseCount(const std::string& text, int64_t most);

// Two decimals with a ".", right-aligned in at least `width` characters.
std::string fixedTwo(double value, int width);
// The same with `decimals` places.
std::string fixedDecimals(double value, int decimals, int width);

}  // namespace analysis
