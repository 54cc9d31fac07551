#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Document.h"
#include "editor/ConfigRegistryKey.h"
#include "editor/ConfigValues.h"
#include "editor/Settings.h"
#include "platform/Registry.h"
#include "support/EnvVar.h"
#include "support/FileText.h"
#include "support/ScriptedDialogs.h"

namespace fs = std::filesystem;
using editor::ConfigContext;
using editor::settings;
using testing_support::dialogs;

namespace {

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

const char* const kSection = "SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config";

// The values of one section as python3's configparser reads the file, in file order.
const char* const kDumpSection = R"(
import configparser, json, sys
parser = configparser.RawConfigParser()
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
print(json.dumps(parser.items(sys.argv[2]) if parser.has_section(sys.argv[2]) else []))
)";

const char* const kNoPython = "skipped: python3 is missing, so the store cannot be read from outside";

using testing_support::wholeText;

// Each test has a store of its own, named by the variable the program reads.
class ConfigRegistryKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string base = std::getenv("BRACKENLOOP_CONFIG_DIR");
    outerFolder_ = base;
    std::string pattern = base + "/config-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
    setenv("BRACKENLOOP_CONFIG_DIR", folder.c_str(), 1);
    settings = editor::Settings{};
    doc::UndoEnabled = false;
    context.undoFileMade = true;
  }
  void TearDown() override {
    setenv("BRACKENLOOP_CONFIG_DIR", outerFolder_.c_str(), 1);
    settings = editor::Settings{};
    doc::UndoEnabled = false;
  }

  static std::unique_ptr<editor::ConfigKey> open() {
    return editor::openConfigKey(platform::Registry());
  }

  // Nullopt when python3 cannot be started.
  std::optional<NamedTexts> sectionAsPythonReadsIt() const {
    QProcess process;
    process.start("python3", {"-c", kDumpSection,
                              QString::fromStdString((folder / "HKLM.ini").string()), kSection});
    if (!process.waitForStarted()) return std::nullopt;
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    NamedTexts values;
    for (const QJsonValue pair : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
      values.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
    return values;
  }

  static std::string textOf(const NamedTexts& values, const std::string& name) {
    for (const auto& [n, text] : values)
      if (n == name) return text;
    return "<absent>";
  }

  fs::path folder;
  // The folders' default.
  testing_support::EnvVar home{"HOME", "/home/loop-maker"};
  ConfigContext context;

 private:
  std::string outerFolder_;
};

TEST_F(ConfigRegistryKeyTest, FirstStartAndCloseFillTheConfigSectionOfHKLM) {
  {
    // Neither program setting finds its program.
    const testing_support::EnvVar path("PATH", "/nonexistent/bin");
    const std::unique_ptr<editor::ConfigKey> key = open();
    ASSERT_TRUE(key);
    editor::readConfig(key.get(), context);
  }
  const std::optional<NamedTexts> started = sectionAsPythonReadsIt();
  if (!started) GTEST_SKIP() << kNoPython;
  const NamedTexts& afterStart = *started;
  EXPECT_EQ(afterStart.size(), 52u);
  // Enumerated in creation order, which is the reading order.
  ASSERT_FALSE(afterStart.empty());
  EXPECT_EQ(afterStart.front().first, "OpenDir");
  EXPECT_EQ(afterStart.back().first, "PanelAtTop");

  {
    const std::unique_ptr<editor::ConfigKey> key = open();
    ASSERT_TRUE(key);
    editor::writeConfig(key.get(), context);
  }
  const NamedTexts afterClose = sectionAsPythonReadsIt().value_or(NamedTexts{});
  EXPECT_EQ(afterClose.size(), 55u);
  const NamedTexts expected = {
      {"Width", "640"},
      {"Height", "480"},
      {"Left", "54"},
      {"Top", "104"},
      {"Max", "false"},
      {"THold", "20"},
      {"WaveID", "-1"},
      {"Seconds", "4"},
      {"EnableUndo", "true"},
      {"ShowTips", "true"},
      {"OpenDir", "/home/loop-maker"},
      {"CPLoc", ""},
      {"EditLoc", ""},
      {"BGColour", "$00804000"},
      {"LineColour", "clBlack"},
      {"SegColour", "$00C08000"},
      {"AutoPlay", "true"},
      {"File1", ""},
  };
  for (const auto& [name, text] : expected) EXPECT_EQ(textOf(afterClose, name), text) << name;
  EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(ConfigRegistryKeyTest, ASecondStartWritesNothing) {
  editor::readConfig(open().get(), context);
  const std::string before = wholeText(folder / "HKLM.ini");
  editor::readConfig(open().get(), context);
  EXPECT_EQ(wholeText(folder / "HKLM.ini"), before);
}

TEST_F(ConfigRegistryKeyTest, NamesMatchInAnyCaseAndBinaryValuesReadAsText) {
  const platform::Registry registry;
  std::optional<platform::RegistryKey> raw =
      registry.open(platform::RegistryRoot::LocalMachine, kSection, true);
  ASSERT_TRUE(raw);
  ASSERT_TRUE(raw->writeString("WIDTH", "700"));
  ASSERT_TRUE(raw->writeBinary("Height", {'5', '1', '2', 0, 'x'}));

  editor::readConfig(open().get(), context);
  EXPECT_EQ(settings.WindowWidth, 700);
  EXPECT_EQ(settings.WindowHeight, 512);
  const std::optional<NamedTexts> values = sectionAsPythonReadsIt();
  if (!values) GTEST_SKIP() << kNoPython;
  EXPECT_EQ(values->size(), 52u);  // no second Width
}

// Files no close of ours writes: each value is read as stored or takes its default, and a
// close and the next start keep exactly that.
TEST_F(ConfigRegistryKeyTest, OddFilesReadAsTheirValuesOrDefaultsThroughACloseAndAStart) {
  const std::string section = std::string("[") + kSection + "]\n";
  // Every write of a close parses and rewrites the whole file, so the long value stays
  // far below the 10 MB of the file that is one line alone.
  const std::string tenMegabytes(10 << 20, 'x');
  const std::string longFolder(64 << 10, 'a');
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> expect;
  } cases[] = {
      {"a folder of 64 KB on one line", section + "OpenDir=" + longFolder + "\nTop=7\n",
       [&] {
         EXPECT_EQ(settings.OpenFolder, longFolder);
         EXPECT_EQ(settings.WindowTop, 7);
         EXPECT_EQ(settings.WindowHeight, 480);
       }},
      {"one line of 10 MB and nothing else", tenMegabytes,
       [] {
         EXPECT_EQ(settings.OpenFolder, "/home/loop-maker");  // the folders' default
         EXPECT_EQ(settings.WindowTop, 104);
       }},
      // A name with a NUL byte is another name, so the real one takes its default.
      {"NUL bytes in names", section + "Hei\0ght=1\nWidth\0=7\n%00Left=3\nTop=5\n"s,
       [] {
         EXPECT_EQ(settings.WindowHeight, 480);
         EXPECT_EQ(settings.WindowWidth, 640);
         EXPECT_EQ(settings.WindowLeft, 54);
         EXPECT_EQ(settings.WindowTop, 5);
       }},
      // The stored type is ignored: a binary value is the text of its bytes up to the
      // first zero, and a hex form that is no hex is no value at all.
      {"each type under the other's prefix",
       section +
           "Height=hex:313233\nWidth=hex:zz\nMax=txt:true\nOpenDir=hex:\n"
           "BGColour=hex:2430303030303046460078\nTop=txt:hex:12\nEnableUndo=hex:66616c7365\n",
       [] {
         EXPECT_EQ(settings.WindowHeight, 123);
         EXPECT_EQ(settings.WindowWidth, 640);
         EXPECT_TRUE(settings.Maximised);
         EXPECT_EQ(settings.OpenFolder, "");
         EXPECT_EQ(settings.WaveColours[editor::BackgroundColour], 0x0000FFu);
         EXPECT_EQ(settings.WindowTop, 104);
         EXPECT_FALSE(doc::UndoEnabled);
       }},
      // Each setting in another setting's form.
      {"each setting in another's form",
       section + "Left=clRed\nLineColour=255\nShowIcon=1\nMWS=true\nFile1=$00FFFFFF\n",
       [] {
         EXPECT_EQ(settings.WindowLeft, 54);
         EXPECT_EQ(settings.WaveColours[editor::ZeroLineColour], 0x000000u);
         EXPECT_FALSE(settings.ShowSampleIcons);
         EXPECT_EQ(settings.SavedWindowState, 0);
         EXPECT_EQ(settings.RecentFiles[0], "$00FFFFFF");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder / "HKLM.ini", std::ios::binary | std::ios::trunc) << c.file;
    settings = editor::Settings{};
    editor::readConfig(open().get(), context);
    c.expect();

    editor::writeConfig(open().get(), context);
    const std::string closed = wholeText(folder / "HKLM.ini");
    settings = editor::Settings{};
    doc::UndoEnabled = true;
    editor::readConfig(open().get(), context);
    c.expect();
    EXPECT_EQ(wholeText(folder / "HKLM.ini"), closed) << "the next start changed the file";
  }
  EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(ConfigRegistryKeyTest, AStoreBelowARegularFileCannotBeOpened) {
  const fs::path file = folder / "plain";
  std::ofstream(file) << "x";
  setenv("BRACKENLOOP_CONFIG_DIR", (file / "config").c_str(), 1);
  EXPECT_EQ(open(), nullptr);
}

TEST_F(ConfigRegistryKeyTest, AStoreThatStopsTakingWritesReportsOnceAtClose) {
  const std::unique_ptr<editor::ConfigKey> key = open();
  ASSERT_TRUE(key);
  // The folder turns into a regular file after the key was opened.
  fs::remove_all(folder);
  std::ofstream(folder) << "x";

  dialogs().answer(platform::BoxButton::Ok);
  editor::writeConfig(key.get(), context);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "Registry Update Failed!");
  fs::remove(folder);
}

}  // namespace
