#pragma once
// Outside programs the tests check our files with (sox, soxi, python3). Each runs with an
// argument list, never through a shell.

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ToolRun {
  bool started = false;
  int exitCode = -1;
  std::string out;  // standard output, bytes as they came
  std::string err;
};

// The program's full path, or nothing when it is not installed.
std::optional<std::string> findTool(const std::string& name);
// Debian's own python3, which still has the aifc module.
std::optional<std::string> findSystemPython();

// The input, when given, is written to the program's standard input, which then closes.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& input = {});

// A script of tests/support run by findSystemPython(): its standard output, or why it
// could not run, for a skip (no python3, or the script's exit status 77 with what it
// wrote to standard error), or how it failed.
struct ScriptRun {
  std::string skipReason;
  std::string error;
  std::string out;
};
ScriptRun runSupportScript(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace testing_support
