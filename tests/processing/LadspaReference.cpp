/*
 * Reference output comes from the LADSPA SDK's applyplugin: the samples are written to in.wav, the
 * tool writes ref.wav, and the samples of that file's data chunk are returned. For dualMono, sox
 * splits the stereo input into two mono files, applyplugin processes each, and sox merges the
 * results back into ref.wav. With ownSides, each processed side is first reduced to its own
 * output. A missing tool sets `skip` and a failing step sets `error`, each returned at once, so
 * the caller checks those fields before `samples`.
 */
#include "LadspaReference.h"

#include "support/PcmBytes.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"

namespace processing_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::runTool;

// Little-endian 32-bit read; the caller's loop bound keeps at+4 inside the bytes.
uint32_t little32(const fixtures::Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// The samples of the file's "data" chunk, walking the chunks after "WAVE".
std::optional<std::vector<int16_t>> dataOf(const fs::path& file) {
  const fixtures::Bytes bytes = fixtures::readWholeFile(file);
  // Chunks begin at 12, past "RIFF", its size and "WAVE"; each header is 8 bytes.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4));
    const size_t size = little32(bytes, at + 4);
    // A data chunk whose stated size runs past the end is not used; the walk moves past it, ends,
    // and gives nullopt.
    if (id == "data" && at + 8 + size <= bytes.size())
      return testing_support::pcmSamples(fixtures::Bytes(
          bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + size)));
    // Odd chunks carry a pad byte: a size of 5 advances 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// This succeeds only if the tool started and exited 0; otherwise it records the step name and the
// tool's stderr.
bool ran(const testing_support::ToolRun& r, Reference& out, const std::string& what) {
  if (r.started && r.exitCode == 0) return true;
  out.error = what + " failed: " + r.err;
  return false;
}

bool apply(const std::string& tool, const fs::path& in, const fs::path& out,
           const ReferenceRun& run, Reference& result) {
  // The applyplugin arguments are input, output, plugin file and label, followed by the control
  // values in order.
  std::vector<std::string> args{in.string(), out.string(), run.plugin.string(), run.label};
  args.insert(args.end(), run.controls.begin(), run.controls.end());
  return ran(runTool(tool, args), result, "applyplugin");
}

}  // namespace

Reference applyPlugin(const fs::path& work, const std::vector<int16_t>& samples,
                      const ReferenceRun& run) {
  Reference result;
  const std::optional<std::string> tool = testing_support::findTool("applyplugin");
  const std::optional<std::string> sox = testing_support::findTool("sox");
  // sox is needed only for the dualMono split and merge.
  if (!tool || (run.dualMono && !sox)) {
    result.skip = "skipped: applyplugin (ladspa-sdk) or sox is not installed";
    return result;
  }
  fs::create_directories(work);
  fixtures::WavFormat format;
  format.channels = uint16_t(run.channels);
  const fs::path in = work / "in.wav";
  fixtures::writeFile(in, fixtures::wavFile(format, fixtures::pcm16(samples, fixtures::Order::Little)));
  const fs::path out = work / "ref.wav";
  if (!run.dualMono) {
    if (!apply(*tool, in, out, run, result)) return result;
  } else {
    std::vector<std::string> done;
    for (const char* side : {"1", "2"}) {
      // "remix 1" or "remix 2" keeps one channel; -D turns off dither so the 16-bit samples pass
      // unchanged.
      const fs::path mono = work / (std::string("in") + side + ".wav");
      const fs::path processed = work / (std::string("out") + side + ".wav");
      if (!ran(runTool(*sox, {"-D", in.string(), mono.string(), "remix", side}), result, "sox remix") ||
          !apply(*tool, mono, processed, run, result))
        return result;
      // The processed file has two outputs; the left side keeps the first and the right the
      // second, and `continue` skips the push of the unreduced file.
      if (run.ownSides) {
        const fs::path kept = work / (std::string("kept") + side + ".wav");
        if (!ran(runTool(*sox, {"-D", processed.string(), kept.string(), "remix", side}), result,
                 "sox remix"))
          return result;
        done.push_back(kept.string());
        continue;
      }
      done.push_back(processed.string());
    }
    // -M joins the two files as channels, done[0] on the left and done[1] on the right.
    if (!ran(runTool(*sox, {"-D", "-M", done[0], done[1], out.string()}), result, "sox -M"))
      return result;
  }
  const std::optional<std::vector<int16_t>> data = dataOf(out);
  if (!data) result.error = "no data chunk in " + out.string();
  else result.samples = *data;
  return result;
}

}  // namespace processing_testing
