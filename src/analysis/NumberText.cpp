/*
 * Reads and writes numbers with from_chars and to_chars, which do not depend on the locale. Both
 * parsers share digitsValue, which accepts ASCII digits only. parseWholeNumber adds an optional
 * leading minus and a 32-bit range check.
 */
#include "analysis/NumberText.h"

#include <charconv>

namespace analysis {

namespace {

std::optional<int64_t> digitsValue(const char* begin, const char* end) {
  if (begin == end) return std::nullopt;
  // The digit loop rejects signs and spaces before from_chars sees the text, so "+5", " 5" and
  // "--5" all fail.
  for (const char* p = begin; p != end; ++p)
    if (*p < '0' || *p > '9') return std::nullopt;
  int64_t value = 0;
  const auto [last, error] = std::from_chars(begin, end, value);
  // More digits than int64 can hold give result_out_of_range, and therefore nullopt.
  if (error != std::errc() || last != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int32_t> parseWholeNumber(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const char* begin = text.data() + (negative ? 1 : 0);
  const std::optional<int64_t> magnitude = digitsValue(begin, text.data() + text.size());
  if (!magnitude) return std::nullopt;
  const int64_t value = negative ? -*magnitude : *magnitude;
  // "-2147483648" has magnitude 2147483648, and its negation fits; "2147483648" fails.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

std::optional<int64_t> parseCount(const std::string& text, int64_t most) {
  const std::optional<int64_t> value = digitsValue(text.data(), text.data() + text.size());
  if (!value || *value > most) return std::nullopt;
  return value;
}

std::string fixedTwo(double value, int width) { return fixedDecimals(value, 2, width); }

std::string fixedDecimals(double value, int decimals, int width) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // If to_chars fails, the text falls back to zero with the asked decimals, for example "0.00"
  // when decimals is 2.
  std::string text = "0";
  if (error == std::errc()) {
    text.assign(buffer, end);
  } else if (decimals > 0) {
    text += '.';
    text.append(size_t(decimals), '0');
  }
  // Padding only, never truncation: fixedTwo(3.14159, 6) gives "  3.14".
  if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
  return text;
}

}  // namespace analysis
