/*
 * Turns a RegistryHive into the text of a root's file and back. Formatting writes each section as
 * a header with its key names escaped as %XX, then one name=value line per value in plain, txt: or
 * hex: form. Parsing walks the text line by line, skips blank, comment and unusable lines, and
 * hands sections and values to HiveBuilder, which merges repeated headers and repeated value
 * names. A parse never fails: a line it cannot use is dropped.
 */
#include "platform/RegistryFormat.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kHexPrefix = "hex:";
constexpr std::string_view kTextPrefix = "txt:";
// Lower-case digits are used for hex: values, upper-case ones for %XX escapes in names.
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// -1 marks a character that is not a hex digit; every caller tests for a negative result.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The high nibble comes first: byte 0xA5 appends "a5".
void appendHexByte(std::string& out, unsigned char byte, const char* digits = kHexDigits) {
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// --- names -----------------------------------------------------------------------

bool nameCharNeedsEscape(std::string_view name, size_t i) {
  const unsigned char c = static_cast<unsigned char>(name[i]);
  if (c < 0x20 || c == 0x7F) return true;
  // Unescaped, these could be read as the separator, a comment start, a section bracket or an
  // escape.
  if (std::string_view("=;#[]%").find(char(c)) != std::string_view::npos) return true;
  // A space is escaped only at either end, because parsing trims blanks around names: " a b"
  // becomes "%20a b".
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
    // The bounds test ensures both digits exist: "%41" becomes "A", while a trailing "%4" stays as
    // written.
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
  // Line breaks would split the line, end blanks would be trimmed on reading, and a leading prefix
  // would be taken as that form: "hex:12" is written "txt:hex:12".
  if (text.find_first_of("\r\n") != std::string_view::npos) return true;
  if (!text.empty() && (isBlank(text.front()) || isBlank(text.back()))) return true;
  return text.starts_with(kHexPrefix) || text.starts_with(kTextPrefix);
}

std::string formatValue(const RegistryValue& value) {
  std::string out;
  if (value.type == RegistryType::Binary) {
    // An empty binary value is written "hex:", which decodes back to zero bytes.
    out = kHexPrefix;
    for (char c : value.data) appendHexByte(out, static_cast<unsigned char>(c));
    return out;
  }
  if (!needsTextForm(value.data)) return value.data;
  out = kTextPrefix;
  for (char c : value.data) {
    // Only backslash, CR and LF are escaped; blanks stay literal, and parseValue keeps them after
    // txt:.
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
    // next is 0 unless this is a backslash with a character after it, so "\q" yields a backslash
    // and then 'q'.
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
  // An odd digit count or any non-hex digit rejects the whole value, and parseRegistryText then
  // drops the line.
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
  // Text is the default type, kept by both the txt: and the plain form.
  RegistryValue value{unescapeName(name), RegistryType::Text, {}};
  if (rest.starts_with(kTextPrefix)) {
    value.data = unescapeText(rest.substr(kTextPrefix.size()));
    return value;
  }
  // A plain value is trimmed at both ends, which is why needsTextForm sends end blanks to txt:.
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
  // For example, {"A=B", "C"} gives "[A%3DB\C]".
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '\\';
    out += escapeName(path[i]);
  }
  return out + "]";
}

RegistryPath parseSectionHeader(std::string_view inner) {
  RegistryPath path;
  // Empty parts and names that are empty after trimming are dropped, so "[ \a]" gives {"a"} and
  // "[]" gives the root path.
  for (const std::string& part : splitRegistryPath(inner)) {
    std::string name = unescapeName(trimBlanks(part));
    if (!name.empty()) path.push_back(std::move(name));
  }
  return path;
}

// One trailing CR is removed so CRLF files read the same; a last line with no newline is returned
// whole.
std::string_view nextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The sections as the parse makes them, with maps from the folded path and, per section,
// from the folded value name: a file of many keys or values parses in linear time. What
// a map finds is checked by the names' own comparison.
class HiveBuilder {
 public:
  // The path's section, appended when it has none.
  size_t section(const RegistryPath& path) {
    const auto [found, added] = sectionAt_.try_emplace(foldedPath(path), sections_.size());
    if (!added && sameRegistryPath(sections_[found->second].path, path)) return found->second;
    // The folded key matched a section that the comparison rejects: a linear scan decides, and the
    // map entry keeps pointing at the first section.
    if (!added) {
      for (size_t i = 0; i < sections_.size(); ++i)
        if (sameRegistryPath(sections_[i].path, path)) return i;
    }
    sections_.push_back(RegistrySection{path, {}});
    valueAt_.emplace_back();
    return sections_.size() - 1;
  }

  // As setRegistryValue: a value of that name keeps its place and spelling.
  void set(size_t section, RegistryValue value) {
    RegistrySection& into = sections_[section];
    const auto [found, added] =
        valueAt_[section].try_emplace(foldRegistryName(value.name), into.values.size());
    if (added) {
      into.values.push_back(std::move(value));
      return;
    }
    RegistryValue& existing = into.values[found->second];
    // Folded names agree but the comparison does not, so setRegistryValue scans the section
    // itself.
    if (!sameRegistryName(existing.name, value.name)) {
      setRegistryValue(into, std::move(value));
      return;
    }
    // A repeated name keeps its first spelling and place and takes the later data: "Name=1" then
    // "NAME=2" leave Name=2.
    existing.type = value.type;
    existing.data = std::move(value.data);
  }

  // Moves the sections out; the builder holds nothing usable afterwards.
  RegistryHive take() { return RegistryHive(std::move(sections_)); }

 private:
  // Each name with its length in front, so no two paths join alike.
  static std::string foldedPath(const RegistryPath& path) {
    // For example, {"Ab", "c"} gives "2:ab1:c".
    std::string key;
    for (const std::string& name : path) {
      const std::string folded = foldRegistryName(name);
      key += std::to_string(folded.size());
      key += ':';
      key += folded;
    }
    return key;
  }

  std::vector<RegistrySection> sections_;
  std::unordered_map<std::string, size_t> sectionAt_;
  std::vector<std::unordered_map<std::string, size_t>> valueAt_;
};

}  // namespace

RegistryHive parseRegistryText(std::string_view text) {
  // Skips a UTF-8 byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  HiveBuilder hive;
  std::optional<RegistryPath> current;  // none before the first section, or after a broken one
  // current's section; the root ("[]") gets one only with its first value.
  std::optional<size_t> section;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      current.reset();
      section.reset();
      // A header without a closing bracket leaves no current key, so the lines after it are
      // skipped until the next valid header.
      if (trimmed.back() == ']' && trimmed.size() >= 2) {
        current = parseSectionHeader(trimmed.substr(1, trimmed.size() - 2));
        // The root gets no section here, so a bare "[]" adds nothing until a value appears below
        // it.
        if (!current->empty()) section = hive.section(*current);
      }
      continue;
    }
    // The first '=' in the line splits it. Names never hold a raw '=', but a value may contain
    // one.
    const size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    std::optional<RegistryValue> value =
        parseValue(trimBlanks(line.substr(0, equals)), line.substr(equals + 1));
    if (!value) continue;
    if (!section) section = hive.section(*current);
    hive.set(*section, std::move(*value));
  }
  return hive.take();
}

std::string formatRegistryText(const RegistryHive& hive) {
  std::string out;
  for (const RegistrySection& section : hive.sections()) {
    // Sections are separated by a blank line, and every section is written even without values, so
    // empty keys survive a rewrite; an empty hive gives "".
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
