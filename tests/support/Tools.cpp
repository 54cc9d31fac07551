/*
 * Finds outside programs and runs them through QProcess with an argument list, collecting the exit
 * code and output. runSupportScript layers skip and failure rules on top for the python scripts.
 */
#include "support/Tools.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace testing_support {

std::optional<std::string> findTool(const std::string& name) {
  const QString path = QStandardPaths::findExecutable(QString::fromStdString(name));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> findSystemPython() {
  const QFileInfo debian("/usr/bin/python3");
  // Tries /usr/bin/python3 first and searches PATH only after that.
  if (debian.isExecutable()) return debian.filePath().toStdString();
  return findTool("python3");
}

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& input) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.start(QString::fromStdString(program), list);
  ToolRun run;
  run.started = process.waitForStarted();
  if (!run.started) return run;
  // The write channel always closes, so a program reading standard input sees its end.
  if (!input.empty()) process.write(input.data(), qint64(input.size()));
  process.closeWriteChannel();
  process.waitForFinished(-1);  // the test's own time limit ends a hang
  // A crash reports -1, as does a program that never started.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

ScriptRun runSupportScript(const std::string& script, const std::vector<std::string>& arguments) {
  ScriptRun result;
  const auto python = findSystemPython();
  if (!python) {
    result.skipReason = "python3 is not installed (Debian package python3)";
    return result;
  }
  std::vector<std::string> args{BL_SOURCE_DIR "/tests/support/" + script};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const ToolRun run = runTool(*python, args);
  // Exit status 77 means skip, with standard error as the reason. A failed start, a crash or any
  // other nonzero status is an error.
  if (run.exitCode == 77)
    result.skipReason = run.err;
  else if (!run.started || run.exitCode != 0)
    result.error = script + " failed: " + run.err;
  else
    result.out = run.out;
  return result;
}

}  // namespace testing_support
