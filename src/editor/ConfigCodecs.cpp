/*
 * Converts each kind of setting between its stored text and its value: flags, 32-bit decimals,
 * byte-sized numbers and colours. Colours use either one of sixteen standard names or "$" and
 * eight hex digits. Each decoder parses the whole text or gives nullopt, except decodeFlag, which
 * never fails. Encoding prefers a colour's standard name and falls back to hex.
 */
#include "editor/ConfigCodecs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace editor {

namespace {

struct NamedColour {
  const char* name;
  TColor value;
};

// The class library's standard colour names, 0x00BBGGRR.
constexpr std::array<NamedColour, 16> kNamedColours{{
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080},  {"clNavy", 0x800000},   {"clPurple", 0x800080},
    {"clTeal", 0x808000},   {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
}};

constexpr TColor kLargestColour = 0xFFFFFF;
// Exactly eight digits, as "$00BBGGRR". Shorter forms such as "$FF" fail the size check below.
constexpr size_t kHexDigits = 8;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::optional<TColor> decodeHexColour(std::string_view digits) {
  if (digits.size() != kHexDigits) return std::nullopt;
  uint32_t value = 0;
  // from_chars in base 16 takes neither "0x" nor a sign.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // A value with a nonzero top byte is refused.
  if (value > kLargestColour) return std::nullopt;
  return value;
}

}  // namespace

bool decodeFlag(std::string_view text) { return text == "true"; }

std::string encodeFlag(bool value) { return value ? "true" : "false"; }

std::optional<int32_t> decodeNumber(std::string_view text) {
  // from_chars takes only an optional "-" and digits; the whole text must be used.
  int32_t value = 0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value, 10);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string encodeNumber(int32_t value) { return std::to_string(value); }

std::optional<uint8_t> decodeByte(std::string_view text, int32_t low, int32_t high) {
  const std::optional<int32_t> number = decodeNumber(text);
  if (!number) return std::nullopt;
  // The clamp comes first and the cut second. With the default range, "300" gives 300 & 0xFF = 44;
  // with 1..10, "300" gives 10.
  return uint8_t(uint32_t(std::clamp(*number, low, high)) & 0xFF);
}

std::optional<TColor> decodeColour(std::string_view text) {
  // Only the hex form starts with "$"; every other text is matched against the names.
  if (!text.empty() && text.front() == '$') return decodeHexColour(text.substr(1));
  for (const NamedColour& named : kNamedColours)
    if (equalsIgnoringCase(text, named.name)) return named.value;
  return std::nullopt;
}

std::string encodeColour(TColor value) {
  for (const NamedColour& named : kNamedColours)
    if (named.value == value) return named.name;
  char text[1 + kHexDigits + 1];
  // Nine characters plus the terminator fit the buffer, because value is at most 32 bits.
  std::snprintf(text, sizeof text, "$%08X", unsigned(value));
  return text;
}

}  // namespace editor
