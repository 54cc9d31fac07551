// The desktop's clipboard service on Qt's own clipboard: our image goes out as
// audio/wav, and what another program offers as audio/wav or audio/x-wav comes in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/forms/QtClipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;

class QtClipboardTest : public testing::Test {
 protected:
  void TearDown() override { QApplication::clipboard()->clear(); }
  bool put(const Bytes& image) {
    return service.writeWave(image.size(), [&image](uint8_t* into) {
      std::copy(image.begin(), image.end(), into);
    });
  }
  std::optional<Bytes> read() {
    const std::optional<platform::LentBytes> lent = service.readWave();
    if (!lent) return std::nullopt;
    return Bytes(lent->data, lent->data + lent->size);
  }
  QtClipboard service;
};

TEST_F(QtClipboardTest, AnImageGoesOutAsAudioWavAndComesBackWhole) {
  const std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 0, 1, 2, 0xFF};
  ASSERT_TRUE(put(image));
  const QMimeData* held = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->hasFormat("audio/wav"));
  EXPECT_EQ(held->data("audio/wav").size(), 8);
  EXPECT_TRUE(service.hasWave());
  EXPECT_EQ(read(), image);
}

// A sample-sized image is never copied on its way: Copy writes into the very bytes the
// clipboard holds, and Paste reads those bytes where they lie, kept while it reads.
TEST_F(QtClipboardTest, TheImageIsWrittenIntoAndReadFromTheClipboardsOwnBytes) {
  const uint8_t* written = nullptr;
  ASSERT_TRUE(service.writeWave(4096, [&written](uint8_t* into) {
    std::fill(into, into + 4096, uint8_t(0x5A));
    written = into;
  }));
  {
    const QMimeData* held = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(held);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(held->data("audio/wav").constData()), written);
  }

  std::optional<platform::LentBytes> lent = service.readWave();
  ASSERT_TRUE(lent);
  EXPECT_EQ(lent->data, written);
  EXPECT_EQ(lent->size, 4096u);
  // Another program takes the clipboard: the lent bytes stay whole until the paste lets go.
  QApplication::clipboard()->setText("other");
  EXPECT_TRUE(std::all_of(lent->data, lent->data + lent->size, [](uint8_t b) { return b == 0x5A; }));
}

// A second copy lets the first image go before its own is made, so no copy holds two
// images at once; the watchers hear one change for it all the same.
TEST_F(QtClipboardTest, ASecondCopyReplacesOurImageBeforeMakingItsOwn) {
  ASSERT_TRUE(put({'R', 'I', 'F', 'F', 1}));
  int changes = 0;
  service.watch([&changes] { ++changes; });
  bool firstStillThere = true;
  ASSERT_TRUE(service.writeWave(5, [&](uint8_t* into) {
    firstStillThere = service.hasWave();
    std::copy_n("RIFF\2", 5, into);
  }));
  EXPECT_FALSE(firstStillThere);
  EXPECT_EQ(read(), (Bytes{'R', 'I', 'F', 'F', 2}));
  EXPECT_EQ(changes, 1);

  // What another program put there is left to it until ours replaces it.
  auto* offered = new QMimeData;
  offered->setData("audio/x-wav", QByteArray("RIFF\3", 5));
  QApplication::clipboard()->setMimeData(offered);
  ASSERT_TRUE(service.writeWave(5, [&](uint8_t* into) {
    firstStillThere = service.hasWave();
    std::copy_n("RIFF\4", 5, into);
  }));
  EXPECT_TRUE(firstStillThere);
  EXPECT_EQ(read(), (Bytes{'R', 'I', 'F', 'F', 4}));
}

TEST_F(QtClipboardTest, AudioXWavIsReadWhenThereIsNoAudioWavAndTextIsNoWave) {
  auto* offered = new QMimeData;
  offered->setData("audio/x-wav", QByteArray("RIFFxyz", 7));
  QApplication::clipboard()->setMimeData(offered);
  ASSERT_TRUE(service.hasWave());
  EXPECT_EQ(read(), (Bytes{'R', 'I', 'F', 'F', 'x', 'y', 'z'}));

  QApplication::clipboard()->setText("a word");
  EXPECT_FALSE(service.hasWave());
  EXPECT_FALSE(read());
}

TEST_F(QtClipboardTest, AWatcherHearsEveryChangeUntilItIsDropped) {
  int changes = 0;
  service.watch([&changes] { ++changes; });
  put({'R', 'I', 'F', 'F'});
  QApplication::clipboard()->setText("other");
  EXPECT_EQ(changes, 2);
  service.watch({});
  QApplication::clipboard()->setText("again");
  EXPECT_EQ(changes, 2);
}

}  // namespace
