/*
 * Runs outside readers over many files. runTools spreads commands over a fixed pool of threads
 * that each take the next index from a shared counter, so results keep command order. soxInfo runs
 * soxi once per field over all paths and joins the four lists by index; soxSamples converts every
 * file through sox in parallel; pythonWaveInfo reads one JSON object per output line of
 * wavinfo.py.
 */
#include "support/OutsideTools.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

namespace testing_support {

namespace {

// Worker threads started per runTools call, whatever the number of commands; with fewer commands,
// the spare threads find no index and end at once.
constexpr unsigned kAtOnce = 8;

// One number per path from soxi with one option over all the paths.
std::optional<std::vector<int64_t>> soxiField(const std::string& soxi, const std::string& option,
                                              const std::vector<std::string>& paths) {
  // The option comes first, then every path, so one soxi run answers for all files.
  std::vector<std::string> args{option};
  args.insert(args.end(), paths.begin(), paths.end());
  const ToolRun run = runTool(soxi, args);
  // A run that does not start, a nonzero exit, a line that is not a number or a count mismatch
  // gives nullopt for every path, never a partial list.
  if (!run.started || run.exitCode != 0) return std::nullopt;
  std::vector<int64_t> values;
  for (const QByteArray& line : QByteArray::fromStdString(run.out).split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    bool ok = false;
    values.push_back(line.trimmed().toLongLong(&ok));
    if (!ok) return std::nullopt;
  }
  // One value per nonblank line; any other count could not be matched to paths by position.
  if (values.size() != paths.size()) return std::nullopt;
  return values;
}

}  // namespace

std::vector<ToolRun> runTools(const std::vector<Command>& commands) {
  std::vector<ToolRun> runs(commands.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic next++ hands each index to exactly one thread, which writes only its own slot of
    // runs; runs is sized up front so no slot moves while threads write.
    for (size_t i = next++; i < commands.size(); i = next++)
      runs[i] = runTool(commands[i].program, commands[i].args);
  };
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < kAtOnce; ++k) pool.emplace_back(worker);
  // Every thread is joined before return, so each slot is filled.
  for (std::thread& t : pool) t.join();
  return runs;
}

std::string soxMissing() {
  // Names the first missing tool, sox before soxi.
  for (const char* tool : {"sox", "soxi"})
    if (!findTool(tool)) return std::string(tool) + " is not installed (Debian package sox)";
  return {};
}

std::optional<std::vector<SoxInfo>> soxInfo(const std::vector<std::string>& paths) {
  const auto soxi = findTool("soxi");
  if (!soxi) return std::nullopt;
  const auto rates = soxiField(*soxi, "-r", paths);
  const auto channels = soxiField(*soxi, "-c", paths);
  const auto bits = soxiField(*soxi, "-b", paths);
  const auto samples = soxiField(*soxi, "-s", paths);
  // One failed field discards the other three.
  if (!rates || !channels || !bits || !samples) return std::nullopt;
  std::vector<SoxInfo> infos;
  for (size_t i = 0; i < paths.size(); ++i)
    infos.push_back({(*rates)[i], (*channels)[i], (*bits)[i], (*samples)[i]});
  return infos;
}

std::vector<std::optional<std::string>> soxSamples(const std::vector<std::string>& paths) {
  // Without sox found, the bare name is still used; each run that does not start or exits nonzero
  // leaves an empty entry for its path.
  const std::string sox = findTool("sox").value_or("sox");
  std::vector<Command> commands;
  for (const std::string& path : paths)
    commands.push_back({sox, {path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"}});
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
  const ScriptRun run = runSupportScript("wavinfo.py", paths);
  result.skipReason = run.skipReason;
  result.error = run.error;
  if (!run.skipReason.empty() || !run.error.empty()) return result;
  // Each nonblank line is one file, in output order; a missing key reads as 0, and frames arrive
  // as hex decoded here to raw bytes.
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
