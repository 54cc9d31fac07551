#include "editor/forms/QtDesktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/Dialogs.h"

namespace {

// Beside the program: the folder the shell started in is anybody's.
QString helpFile() { return QCoreApplication::applicationDirPath() + "/Bracken.hlp"; }

}  // namespace

bool QtShell::openPath(const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  const QFileInfo file(name);
  if (!file.exists()) {
    // A bare name is a program on PATH, as the shell would find it.
    const std::string program = platform::findProgram(path);
    return !program.empty() &&
           QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), {});
  }
  // A program starts by itself, with no arguments and no shell between.
  if (file.isFile() && file.isExecutable()) return QProcess::startDetached(name, {});
  return QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

bool QtShell::startProgram(const std::string& program,
                           const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments)
    list << QFile::decodeName(QByteArray::fromStdString(argument));
  return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), list);
}

bool QtShell::openUrl(const std::string& address) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void QtHelp::showContents() {
  const QString file = helpFile();
  if (QFileInfo::exists(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
  platform::messageBox(platform::BoxIcon::Error,
                       "Unable to open help file " + QFile::encodeName(file).toStdString());
}

void QtHelp::showTopic(int) { showContents(); }
