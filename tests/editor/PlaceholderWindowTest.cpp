// The placeholder window on generated files, with its messages answered by the script.

#include <gtest/gtest.h>

#include <QLabel>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "editor/forms/PlaceholderWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/WaveFixtures.h"

using namespace fixtures;
using platform::BoxButton;
using platform::BoxIcon;

namespace {

// Each test starts with no file path, no samples and a size of 0.
class Placeholder : public testing::Test {
 protected:
  void SetUp() override {
    doc::CurrentFile.clear();
    doc::SampleStream.clear();
    doc::SampleSize = 0;
  }
  void TearDown() override { doc::CurrentFile.clear(); }

  std::string label(const char* name) const {
    const auto* found = window.findChild<QLabel*>(name);
    // A missing label gives a text naming it, so the check fails with that name instead of
    // dereferencing null.
    return found ? found->text().toStdString() : "<no label " + std::string(name) + ">";
  }

  PlaceholderWindow window;
};

TEST_F(Placeholder, ShowsTheFileAndItsFormat) {
  const std::string path = scratchPath("loop.wav");
  // Two channels of 44100 frames of 16 bits are 44100 x 2 x 2 = 176400 bytes of samples.
  writeFile(path, wavFile({.channels = 2}, pattern(44100, 2, 16, Order::Little)));
  EXPECT_EQ(window.windowTitle().toStdString(), "Brackenloop");
  EXPECT_EQ(label("fileLabel"), "No File Loaded");

  window.openFile(path);
  // A good file raises no message box.
  EXPECT_TRUE(testing_support::dialogs().boxes().empty());
  EXPECT_EQ(label("fileLabel"), "loop.wav");
  EXPECT_EQ(label("formatLabel"), "44100hz / 16 bit / stereo");
  EXPECT_EQ(label("sizeLabel"), "172 kb");
  EXPECT_EQ(label("sampleSizeLabel"), "SampleSize: 176400 bytes");
  EXPECT_EQ(doc::CurrentFile, path);
  EXPECT_EQ(doc::SampleSize, 176400);
}

TEST_F(Placeholder, FilesItCannotOpenGetTheirMessage) {
  const std::string eightBit = scratchPath("eight.wav");
  writeFile(eightBit, wavFile({.bits = 8}, Bytes(100, 0x80)));
  const std::string broken = scratchPath("broken.wav");
  writeFile(broken, Bytes(100, 'x'));
  struct Case {
    std::string path;
    BoxIcon icon;
    const char* text;
  } cases[] = {
      {scratchPath("missing.wav"), BoxIcon::Warning, "Error opening file - check path!"},
      {eightBit, BoxIcon::Warning, "File type is unrecognised;\r\nMust be 16bit uncompressed format"},
      {broken, BoxIcon::Error,
       "Unable to load file;\r\n\r\nFile is corrupted or is in an unrecognised format."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case starts with no boxes recorded and OK scripted as the answer to the one it raises.
    testing_support::dialogs().reset();
    testing_support::dialogs().answer(BoxButton::Ok);
    window.openFile(c.path);
    const auto& boxes = testing_support::dialogs().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.icon, c.icon);
    EXPECT_EQ(boxes[0].request.text, c.text);
    EXPECT_EQ(boxes[0].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
    // After a failed open the window and the document stay as if nothing had been loaded.
    EXPECT_EQ(label("fileLabel"), "No File Loaded");
    EXPECT_EQ(doc::CurrentFile, "");
    EXPECT_EQ(doc::SampleSize, 0);
  }
}

}  // namespace

// While the window lives it is the document's host, so closing the file reaches it and sets its
// title back.
TEST(PlaceholderHost, HostsTheDocumentWhileItLives) {
  {
    PlaceholderWindow window;
    // Closing a document goes through the window: its title comes back to the program's.
    window.setWindowTitle("x.wav - Brackenloop");
    doc::CurrentFile = "/tmp/x.wav";
    doc::FileLoaded = false;
    analysis::CloseFile();
    EXPECT_EQ(window.windowTitle(), "Brackenloop");
    EXPECT_EQ(doc::CurrentFile, "");
  }
  // Gone with the window: the document no longer reaches it.
  EXPECT_EQ(analysis::documentHost().caption(), "");
}
