#pragma once
// The text forms of the settings: flags, decimal numbers (some held in a byte), colours
// in the class library's colour text, and plain texts. Decoding fails with nullopt; the
// caller then takes the value's default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

// A colour as 0x00BBGGRR.
using TColor = uint32_t;

// Only "true" is true; every other text is false, so a flag never fails.
bool decodeFlag(std::string_view text);
std::string encodeFlag(bool value);

// Decimal digits with an optional leading minus, within 32 bits signed; nothing else
// (no sign "+", no spaces, no "$" hex).
std::optional<int32_t> decodeNumber(std::string_view text);
std::string encodeNumber(int32_t value);

// A number clamped to low..high, then cut to its low 8 bits ("258" gives 2 unclamped).
std::optional<uint8_t> decodeByte(std::string_view text, int32_t low = INT32_MIN,
                                  int32_t high = INT32_MAX);

// One of the 16 standard names in any case ("clwhite"), or "$" and exactly eight hex
// digits of a value up to 0xFFFFFF. System colours and short hex forms fail.
std::optional<TColor> decodeColour(std::string_view text);
// The standard name when the colour has one ("clBlack"), else "$00BBGGRR" in capitals.
std::string encodeColour(TColor value);

}  // namespace editor
