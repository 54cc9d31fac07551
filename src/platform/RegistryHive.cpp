#include "platform/RegistryHive.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// path lies at or below prefix.
bool startsWithPath(const RegistryPath& path, const RegistryPath& prefix) {
  if (path.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!sameRegistryName(path[i], prefix[i])) return false;
  return true;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameUnicodeName(std::string_view a, std::string_view b) {
  return QString::compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                          QString::fromUtf8(b.data(), qsizetype(b.size())),
                          Qt::CaseInsensitive) == 0;
}

}  // namespace

bool sameRegistryName(std::string_view a, std::string_view b) {
  // Every read parses the whole file and matches each name against the ones before it,
  // so ASCII, the common case, goes without Qt's conversions. Qt folds case one
  // character at a time and folds ASCII to plain lower case, so a difference between two
  // ASCII characters settles it; the first other byte leaves the rest to Qt. The same
  // spelling, the commonest match, is settled by one comparison of the bytes.
  if (a == b) return true;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return sameUnicodeName(a, b);
    if (lowerAscii(char(x)) != lowerAscii(char(y))) return false;
  }
  // Any byte left over is at least one more character.
  return a.size() == b.size();
}

std::string foldRegistryName(std::string_view name) {
  std::string folded(name);
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char& c : folded) c = lowerAscii(c);
    return folded;
  }
  // Qt's case-insensitive comparison folds one code point at a time; so does this.
  const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
  QString out;
  out.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    const char32_t f = QChar::toCaseFolded(c);
    out += QString::fromUcs4(&f, 1);
  }
  return out.toStdString();
}

bool sameRegistryPath(const RegistryPath& a, const RegistryPath& b) {
  return a.size() == b.size() && startsWithPath(a, b);
}

RegistryPath splitRegistryPath(std::string_view path) {
  RegistryPath parts;
  while (!path.empty()) {
    const size_t cut = std::min(path.find('\\'), path.size());
    if (cut > 0) parts.emplace_back(path.substr(0, cut));
    path.remove_prefix(std::min(cut + 1, path.size()));
  }
  return parts;
}

const RegistryValue* findRegistryValue(const RegistrySection& section, std::string_view name) {
  for (const RegistryValue& value : section.values)
    if (sameRegistryName(value.name, name)) return &value;
  return nullptr;
}

void setRegistryValue(RegistrySection& section, RegistryValue value) {
  for (RegistryValue& existing : section.values) {
    if (!sameRegistryName(existing.name, value.name)) continue;
    existing.type = value.type;
    existing.data = std::move(value.data);
    return;
  }
  section.values.push_back(std::move(value));
}

bool removeRegistryValue(RegistrySection& section, std::string_view name) {
  const auto found = std::find_if(section.values.begin(), section.values.end(),
                                  [&](const RegistryValue& v) { return sameRegistryName(v.name, name); });
  if (found == section.values.end()) return false;
  section.values.erase(found);
  return true;
}

bool RegistryHive::keyExists(const RegistryPath& path) const {
  if (path.empty() || find(path)) return true;
  return std::any_of(sections_.begin(), sections_.end(),
                     [&](const RegistrySection& s) { return startsWithPath(s.path, path); });
}

const RegistrySection* RegistryHive::find(const RegistryPath& path) const {
  // A key's path has one section at most, and changes come in runs on one key: the
  // section found last is asked first.
  if (lastFound_ < sections_.size() && sameRegistryPath(sections_[lastFound_].path, path))
    return &sections_[lastFound_];
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (!sameRegistryPath(sections_[i].path, path)) continue;
    lastFound_ = i;
    return &sections_[i];
  }
  return nullptr;
}

RegistrySection* RegistryHive::find(const RegistryPath& path) {
  return const_cast<RegistrySection*>(std::as_const(*this).find(path));
}

RegistrySection& RegistryHive::ensure(const RegistryPath& path) {
  if (RegistrySection* existing = find(path)) return *existing;
  sections_.push_back(RegistrySection{path, {}});
  return sections_.back();
}

std::vector<std::string> RegistryHive::subKeyNames(const RegistryPath& path) const {
  std::vector<std::string> names;
  for (const RegistrySection& section : sections_) {
    if (section.path.size() <= path.size() || !startsWithPath(section.path, path)) continue;
    const std::string& name = section.path[path.size()];
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return sameRegistryName(n, name); });
    if (!known) names.push_back(name);
  }
  return names;
}

bool RegistryHive::removeKey(const RegistryPath& path) {
  if (path.empty() || !keyExists(path)) return false;
  const auto below = [&](const RegistrySection& s) { return startsWithPath(s.path, path); };
  const auto first = std::find_if(sections_.begin(), sections_.end(), below);
  const auto place = first - sections_.begin();
  sections_.erase(std::remove_if(first, sections_.end(), below), sections_.end());
  // A parent that existed only through this key keeps existing, with a section of its
  // own where the first removed one stood, so the order of its own parent is unchanged.
  const RegistryPath parent(path.begin(), path.end() - 1);
  if (!keyExists(parent)) sections_.insert(sections_.begin() + place, RegistrySection{parent, {}});
  return true;
}

}  // namespace platform
