#include "platform/RegistryFormat.h"

#include <optional>

namespace platform {
namespace {

constexpr std::string_view kHexPrefix = "hex:";
constexpr std::string_view kTextPrefix = "txt:";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendHexByte(std::string& out, unsigned char byte, const char* digits = kHexDigits) {
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// --- names -----------------------------------------------------------------------

bool nameCharNeedsEscape(std::string_view name, size_t i) {
  const unsigned char c = static_cast<unsigned char>(name[i]);
  if (c < 0x20 || c == 0x7F) return true;
  if (std::string_view("=;#[]%").find(char(c)) != std::string_view::npos) return true;
  return c == ' ' && (i == 0 || i + 1 == name.size());
}

std::string escapeName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (!nameCharNeedsEscape(name, i)) {
      out += name[i];
      continue;
    }
    out += '%';
    appendHexByte(out, static_cast<unsigned char>(name[i]), kUpperHexDigits);
  }
  return out;
}

// A '%' not followed by two hex digits (a hand-written name) stands for itself.
std::string unescapeName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const int hi = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    const int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
    if (lo < 0) {
      out += text[i];
      continue;
    }
    out += char(hi << 4 | lo);
    i += 2;
  }
  return out;
}

// --- values ----------------------------------------------------------------------

bool needsTextForm(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return true;
  if (!text.empty() && (isBlank(text.front()) || isBlank(text.back()))) return true;
  return text.starts_with(kHexPrefix) || text.starts_with(kTextPrefix);
}

std::string formatValue(const RegistryValue& value) {
  std::string out;
  if (value.type == RegistryType::Binary) {
    out = kHexPrefix;
    for (char c : value.data) appendHexByte(out, static_cast<unsigned char>(c));
    return out;
  }
  if (!needsTextForm(value.data)) return value.data;
  out = kTextPrefix;
  for (char c : value.data) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// An unknown escape, or a backslash at the end, stands for itself.
std::string unescapeText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() && text[i] == '\\' ? text[i + 1] : 0;
    const char meant = next == '\\' ? '\\' : next == 'r' ? '\r' : next == 'n' ? '\n' : 0;
    if (!meant) {
      out += text[i];
      continue;
    }
    out += meant;
    ++i;
  }
  return out;
}

std::optional<std::string> decodeHex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = hexValue(digits[i]);
    const int lo = hexValue(digits[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += char(hi << 4 | lo);
  }
  return bytes;
}

// The part after '='. Only a txt: form keeps blanks at its end: they are its own.
std::optional<RegistryValue> parseValue(std::string_view name, std::string_view rest) {
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  RegistryValue value{unescapeName(name), RegistryType::Text, {}};
  if (rest.starts_with(kTextPrefix)) {
    value.data = unescapeText(rest.substr(kTextPrefix.size()));
    return value;
  }
  rest = trimBlanks(rest);
  if (!rest.starts_with(kHexPrefix)) {
    value.data = std::string(rest);
    return value;
  }
  std::optional<std::string> bytes = decodeHex(rest.substr(kHexPrefix.size()));
  if (!bytes) return std::nullopt;
  value.type = RegistryType::Binary;
  value.data = std::move(*bytes);
  return value;
}

// --- sections --------------------------------------------------------------------

std::string formatSectionHeader(const RegistryPath& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '\\';
    out += escapeName(path[i]);
  }
  return out + "]";
}

RegistryPath parseSectionHeader(std::string_view inner) {
  RegistryPath path;
  for (const std::string& part : splitRegistryPath(inner)) {
    std::string name = unescapeName(trimBlanks(part));
    if (!name.empty()) path.push_back(std::move(name));
  }
  return path;
}

std::string_view nextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

RegistryHive parseRegistryText(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  RegistryHive hive;
  std::optional<RegistryPath> current;  // none before the first section, or after a broken one
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      current.reset();
      if (trimmed.back() == ']' && trimmed.size() >= 2) {
        current = parseSectionHeader(trimmed.substr(1, trimmed.size() - 2));
        if (!current->empty()) hive.ensure(*current);
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    std::optional<RegistryValue> value =
        parseValue(trimBlanks(line.substr(0, equals)), line.substr(equals + 1));
    if (value) setRegistryValue(hive.ensure(*current), std::move(*value));
  }
  return hive;
}

std::string formatRegistryText(const RegistryHive& hive) {
  std::string out;
  for (const RegistrySection& section : hive.sections()) {
    if (!out.empty()) out += '\n';
    out += formatSectionHeader(section.path);
    out += '\n';
    for (const RegistryValue& value : section.values) {
      out += escapeName(value.name);
      out += '=';
      out += formatValue(value);
      out += '\n';
    }
  }
  return out;
}

}  // namespace platform
