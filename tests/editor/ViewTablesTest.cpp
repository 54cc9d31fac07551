// The zoom and wheel tables reckoned a second time by python3, whose round() also takes
// halves to even: the same cases through our code and through tests/editor/view_tables.py.

#include <charconv>
#include <sstream>

#include "ViewFixture.h"
#include "editor/CursorTiming.h"
#include "support/Tools.h"

namespace editor_testing {
namespace {

using ViewTables = ViewTest;

// The shortest text that reads back as the same double.
std::string exact(double value) {
  // std::to_chars without a precision writes the shortest text that parses back to the same
  // double, so the script reckons with the exact factor.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Cases and answers grow one line at a time together, so line k of ours answers line k of cases.
struct Table {
  std::string cases;
  std::string ours;
  void add(const std::string& line, const std::string& answer) {
    cases += line + "\n";
    ours += answer + "\n";
  }
};

std::string pair(int64_t a, int64_t b) { return std::to_string(a) + " " + std::to_string(b); }

// Builds every case as a text line with our answer beside it, sends all cases to the script in one
// run and compares the answers line by line.
TEST_F(ViewTables, PythonAgrees) {
  const std::optional<std::string> python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed; ./test.sh installs it";
  Table table;

  for (const int64_t size : {1000, 88200, 176400, 1234568}) {
    // The last factor is 88200 / 29400 * 2 = 6.0.
    for (const double factor : {2.0, 3.0, 4.5, 16.0, 250.0, 512.0, 88200.0 / 29400.0 * 2}) {
      for (const int32_t centre : {0, 1, 40, 399, 400, 403, 412, 799}) {
        for (const int width : {800, 1037}) {
          for (const bool stereo : {false, true}) {
            // Each combination of size, factor, centre, width and stereo gives one line: 4 * 7 * 8
            // * 2 * 2 = 896 in all.
            const editor::ViewSpan v = editor::centredView(size, factor, centre, width, stereo);
            std::ostringstream line;
            line << "centred " << size << ' ' << exact(factor) << ' ' << centre << ' ' << width
                 << ' ' << stereo;
            table.add(line.str(), pair(v.start, v.end));
          }
        }
      }
    }
  }

  // Starts on whole frames, as every view of a stereo sample does.
  for (const int64_t start : {0, 22048, 44760, 87000}) {
    for (const int64_t length : {700, 1600, 44100, 88202}) {
      for (const int32_t delta : {120, -120, 15, 360, -1200}) {
        for (const bool stereo : {false, true}) {
          const int64_t size = 176400;
          // Views reaching past the sample's 176400 bytes are dropped from the table.
          if (start + length > size) continue;
          // Wheel reads the channel count, size and view from the document, so all three are set
          // before each turn.
          doc::SampleChannels = stereo ? 2 : 1;
          doc::SampleSize = size;
          view(start, start + length);
          model.Wheel(delta);
          std::ostringstream line;
          line << "wheel " << start << ' ' << start + length << ' ' << size << " 800 " << delta
               << ' ' << stereo;
          table.add(line.str(), pair(doc::ViewStart, doc::ViewEnd));
        }
      }
    }
  }

  for (const double factor : {1.0, 1.99995, 2.0, 2.5, 3.5, 9.5, 10.5, 62.5, 125.0, 2.25, 2.35}) {
    table.add("zoomin " + exact(factor), editor::zoomInCaption(factor));
    table.add("zoom " + exact(factor), editor::zoomCaption(factor));
  }

  // The wheel loop can leave the document stereo; the pace lines expect mono.
  doc::SampleChannels = 1;
  // d at each bound of the step table: 0.1, 0.4, 0.8, 1.4 and 2.0 plays a second.
  for (const int64_t length : {7, 1000, 22050, 44100, 63000, 88202, 110250, 176400, 220500,
                               441000, 882000, 5292000}) {
    sample(1, length);
    // ZoomWhole sets CursorStep and the transport's timer interval; the line records that pair.
    model.ZoomWhole();
    table.add("pace " + std::to_string(length) + " 44100 800 16",
              pair(doc::CursorStep, transport.interval));
  }

  // All the cases go to the script as a single argument.
  const testing_support::ToolRun run = testing_support::runTool(
      *python, {std::string(BL_SOURCE_DIR) + "/tests/editor/view_tables.py", table.cases});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream theirs(run.out), ours(table.ours), cases(table.cases);
  std::string a, b, c;
  int lines = 0;
  // The loop runs over our cases, so each mismatch is reported with the case that caused it.
  while (std::getline(cases, c)) {
    std::getline(theirs, a);
    std::getline(ours, b);
    EXPECT_EQ(b, a) << c;
    ++lines;
  }
  // The centred loop alone gives 896 lines, so this fails only if the case text was cut short.
  EXPECT_GT(lines, 500);
}

}  // namespace
}  // namespace editor_testing
