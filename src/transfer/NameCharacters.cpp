/*
 * Counts and cuts names by Unicode code points rather than bytes, decoding through Qt's file-name
 * codec and encoding back the same way.
 */
#include "transfer/NameCharacters.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace transfer {

namespace {

QString decoded(const std::string& name) {
  return QFile::decodeName(QByteArray(name.data(), qsizetype(name.size())));
}

}  // namespace

std::u32string nameCharacters(const std::string& name) {
  const QList<uint> characters = decoded(name).toUcs4();
  return std::u32string(characters.begin(), characters.end());
}

size_t characterCount(const std::string& name) { return nameCharacters(name).size(); }

std::string firstCharacters(const std::string& name, size_t count) {
  const std::u32string characters = nameCharacters(name);
  // A name already short enough is returned as given, so it never goes through a decode and
  // re-encode round trip.
  if (characters.size() <= count) return name;
  const QString kept = QString::fromUcs4(characters.data(), qsizetype(count));
  return QFile::encodeName(kept).toStdString();
}

}  // namespace transfer
