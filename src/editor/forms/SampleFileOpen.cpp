/*
 * Opens a sample file for the main window in three stages: the path must exist, a check must
 * report the format, and a read must fill the document. Each failure shows its message box and
 * returns nothing. Only a full read returns the bare file name, the check's labels and the
 * document's sample size.
 */
#include "editor/forms/SampleFileOpen.h"

#include <exception>
#include <filesystem>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/WavParser.h"
#include "platform/Dialogs.h"

namespace {

constexpr char kMissing[] = "Error opening file - check path!";
constexpr char kUnsupported[] = "File type is unrecognised;\r\nMust be 16bit uncompressed format";
constexpr char kCorrupt[] =
    "Unable to load file;\r\n\r\nFile is corrupted or is in an unrecognised format.";

// The error_code overload keeps a failed lookup from throwing; such a failure counts as a missing
// file.
bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::optional<OpenedSample> openSampleFile(const std::string& path) {
  if (!exists(path)) {
    platform::messageBox(platform::BoxIcon::Warning, kMissing);
    return std::nullopt;
  }

  std::optional<analysis::WaveCheckReport> report;
  // The observer copies the check's report into `report`. `watching` exists only inside this
  // lambda, so it is gone once CheckWaveFile returns.
  const int result = [&] {
    const analysis::WaveCheckObservation watching =
        analysis::addWaveCheckObserver([&](const analysis::WaveCheckReport& r) { report = r; });
    return analysis::CheckWaveFile(path);
  }();
  // Result 1 means an unsupported format. Any other nonzero result, or a check that sent no
  // report, is treated as a corrupt file.
  if (result == 1) {
    platform::messageBox(platform::BoxIcon::Warning, kUnsupported);
    return std::nullopt;
  }
  if (result != 0 || !report) {
    platform::messageBox(platform::BoxIcon::Error, kCorrupt);
    return std::nullopt;
  }

  // The path becomes the current file before the read. The previous name is kept so that a
  // throwing read can put it back.
  const std::string previous = doc::CurrentFile;
  analysis::SetCurrentFile(path);
  try {
    analysis::ReadSampleFile();
  } catch (const std::exception&) {
    // The file changed since its check; the document was left as it was.
    analysis::SetCurrentFile(previous);
    platform::messageBox(platform::BoxIcon::Error, kCorrupt);
    return std::nullopt;
  }
  return OpenedSample{std::filesystem::path(path).filename().string(), report->formatLabel,
                      report->sizeLabel, doc::SampleSize};
}
