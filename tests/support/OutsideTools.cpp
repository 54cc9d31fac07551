#include "support/OutsideTools.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <memory>

namespace testing_support {

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kTimeoutMs = 60000;
constexpr size_t kAtOnce = 8;

std::unique_ptr<QProcess> start(const Command& command) {
  QStringList arguments;
  for (const std::string& a : command.args) arguments << QString::fromStdString(a);
  auto process = std::make_unique<QProcess>();
  process->start(QString::fromStdString(command.program), arguments);
  return process;
}

ToolRun finish(QProcess& process) {
  ToolRun run;
  if (!process.waitForStarted(kTimeoutMs)) return run;
  run.started = true;
  process.closeWriteChannel();
  if (!process.waitForFinished(kTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

// One number per path from soxi with one option over all the paths.
std::optional<std::vector<int64_t>> soxiField(const std::string& option,
                                              const std::vector<std::string>& paths) {
  std::vector<std::string> args{option};
  args.insert(args.end(), paths.begin(), paths.end());
  const ToolRun run = runTool("soxi", args);
  if (!run.started || run.exitCode != 0) return std::nullopt;
  std::vector<int64_t> values;
  for (const QByteArray& line : QByteArray::fromStdString(run.out).split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    bool ok = false;
    values.push_back(line.trimmed().toLongLong(&ok));
    if (!ok) return std::nullopt;
  }
  if (values.size() != paths.size()) return std::nullopt;
  return values;
}

}  // namespace

ToolRun runTool(const std::string& program, const std::vector<std::string>& args) {
  return finish(*start({program, args}));
}

std::vector<ToolRun> runTools(const std::vector<Command>& commands) {
  std::vector<ToolRun> runs;
  for (size_t first = 0; first < commands.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<QProcess>> batch;
    for (size_t i = first; i < std::min(commands.size(), first + kAtOnce); ++i)
      batch.push_back(start(commands[i]));
    for (auto& process : batch) runs.push_back(finish(*process));
  }
  return runs;
}

std::string soxMissing() {
  for (const char* tool : {"sox", "soxi"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      return std::string(tool) + " is not installed (Debian package sox)";
  return {};
}

std::optional<std::vector<SoxInfo>> soxInfo(const std::vector<std::string>& paths) {
  const auto rates = soxiField("-r", paths);
  const auto channels = soxiField("-c", paths);
  const auto bits = soxiField("-b", paths);
  const auto samples = soxiField("-s", paths);
  if (!rates || !channels || !bits || !samples) return std::nullopt;
  std::vector<SoxInfo> infos;
  for (size_t i = 0; i < paths.size(); ++i)
    infos.push_back({(*rates)[i], (*channels)[i], (*bits)[i], (*samples)[i]});
  return infos;
}

std::vector<std::optional<std::string>> soxSamples(const std::vector<std::string>& paths) {
  std::vector<Command> commands;
  for (const std::string& path : paths)
    commands.push_back({"sox", {path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"}});
  std::vector<std::optional<std::string>> samples;
  for (const ToolRun& run : runTools(commands)) {
    if (run.started && run.exitCode == 0)
      samples.emplace_back(run.out);
    else
      samples.emplace_back();
  }
  return samples;
}

PythonWaveResult pythonWaveInfo(const std::vector<std::string>& paths) {
  PythonWaveResult result;
  if (!std::filesystem::exists(kPython)) {
    result.skipReason = std::string(kPython) + " is not installed (Debian package python3)";
    return result;
  }
  std::vector<std::string> args{BL_SOURCE_DIR "/tests/support/wavinfo.py"};
  args.insert(args.end(), paths.begin(), paths.end());
  const ToolRun run = runTool(kPython, args);
  if (run.exitCode == 77) {
    result.skipReason = run.err;
    return result;
  }
  if (!run.started || run.exitCode != 0) {
    result.error = "wavinfo.py failed: " + run.err;
    return result;
  }
  for (const QByteArray& line : QByteArray::fromStdString(run.out).split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    PythonWaveInfo info;
    info.nchannels = o["nchannels"].toInt();
    info.sampwidth = o["sampwidth"].toInt();
    info.framerate = o["framerate"].toInt();
    info.nframes = o["nframes"].toInteger();
    info.frames = QByteArray::fromHex(o["frames"].toString().toLatin1()).toStdString();
    result.files.push_back(std::move(info));
  }
  return result;
}

}  // namespace testing_support
