/*
 * Formats and parses preset text and derives a preset's file name from its name. formatPreset
 * writes the header, the plug-in's id and one port=value line per control. parsePreset reads this
 * back strictly, matching each line to a control port by port number and clamping the value. Any
 * bad line rejects the whole file. Numbers go through to_chars and from_chars, which ignore the
 * locale.
 */
#include "PresetFile.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>

namespace dxbridge {
namespace {

constexpr std::string_view kHeader = "ladspa-preset 1";

template <class Number>
bool parseWhole(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out);
  // The whole text must be the number: "12x" and "12 " fail because stop falls short of end, and
  // "-1" fails for an unsigned type.
  return error == std::errc() && stop == end;
}

// The lines without their '\n'; a last line without one counts too, a final '\n' ends
// the text.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    // Example: "a\nb\n" gives a and b, while "a\n\nb" gives a, an empty line, then b.
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return lines;
}

std::optional<size_t> positionOf(const std::vector<ControlPort>& ports, unsigned long index) {
  for (size_t i = 0; i < ports.size(); ++i)
    if (ports[i].index == index) return i;
  return std::nullopt;
}

}  // namespace

std::string presetFileName(std::string_view presetName) {
  if (presetName.empty()) return {};
  // Case folding makes names that differ only by case share one file. Hex keeps the file name to
  // 0-9 and a-f; for example "A" folds to "a" and becomes 61.preset.
  const QByteArray folded =
      QString::fromUtf8(presetName.data(), qsizetype(presetName.size())).toCaseFolded().toUtf8();
  return folded.toHex().toStdString() + ".preset";
}

std::string formatPreset(unsigned long uniqueId, const std::vector<ControlPort>& ports,
                         const std::vector<float>& values) {
  std::string text = std::string(kHeader) + "\nid=" + std::to_string(uniqueId) + "\n";
  for (size_t i = 0; i < ports.size() && i < values.size(); ++i) {
    char number[32];
    // As printf's %.9g, without its locale.
    const auto end = std::to_chars(number, number + sizeof number, values[i],
                                   std::chars_format::general, 9).ptr;
    // Lines are keyed by port number, not by position, so parsing can match each line to its port.
    text += std::to_string(ports[i].index) + "=" + std::string(number, end) + "\n";
  }
  return text;
}

std::optional<std::vector<std::pair<size_t, float>>> parsePreset(
    std::string_view text, unsigned long uniqueId, const std::vector<ControlPort>& ports) {
  const std::vector<std::string_view> lines = linesOf(text);
  // A file with only the header and id is valid and changes no values.
  if (lines.size() < 2 || lines[0] != kHeader) return std::nullopt;
  unsigned long id = 0;
  if (!lines[1].starts_with("id=") || !parseWhole(lines[1].substr(3), id) || id != uniqueId)
    return std::nullopt;
  std::vector<std::pair<size_t, float>> values;
  // seen is indexed by position, so a port named twice rejects the file.
  std::vector<bool> seen(ports.size(), false);
  for (size_t l = 2; l < lines.size(); ++l) {
    const std::string_view line = lines[l];
    const size_t equals = line.find('=');
    unsigned long index = 0;
    float value = 0;
    if (equals == std::string_view::npos || !parseWhole(line.substr(0, equals), index) ||
        !parseWhole(line.substr(equals + 1), value) || !std::isfinite(value))
      return std::nullopt;
    const std::optional<size_t> position = positionOf(ports, index);
    if (!position || seen[*position]) return std::nullopt;
    seen[*position] = true;
    values.emplace_back(*position, ports[*position].clamp(value));
  }
  return values;
}

}  // namespace dxbridge
