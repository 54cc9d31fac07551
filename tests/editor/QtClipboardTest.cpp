// The desktop's clipboard service on Qt's own clipboard: our image goes out as
// audio/wav, and what another program offers as audio/wav or audio/x-wav comes in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <vector>

#include "editor/forms/QtClipboard.h"

namespace {

class QtClipboardTest : public testing::Test {
 protected:
  void TearDown() override { QApplication::clipboard()->clear(); }
  QtClipboard service;
};

TEST_F(QtClipboardTest, AnImageGoesOutAsAudioWavAndComesBackWhole) {
  const std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 0, 1, 2, 0xFF};
  ASSERT_TRUE(service.writeWave(image));
  const QMimeData* held = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->hasFormat("audio/wav"));
  EXPECT_EQ(held->data("audio/wav").size(), 8);
  EXPECT_TRUE(service.hasWave());
  EXPECT_EQ(service.readWave(), image);
}

TEST_F(QtClipboardTest, AudioXWavIsReadWhenThereIsNoAudioWavAndTextIsNoWave) {
  auto* offered = new QMimeData;
  offered->setData("audio/x-wav", QByteArray("RIFFxyz", 7));
  QApplication::clipboard()->setMimeData(offered);
  ASSERT_TRUE(service.hasWave());
  EXPECT_EQ(service.readWave(), (std::vector<uint8_t>{'R', 'I', 'F', 'F', 'x', 'y', 'z'}));

  QApplication::clipboard()->setText("a word");
  EXPECT_FALSE(service.hasWave());
  EXPECT_FALSE(service.readWave());
}

TEST_F(QtClipboardTest, AWatcherHearsEveryChangeUntilItIsDropped) {
  int changes = 0;
  service.watch([&changes] { ++changes; });
  service.writeWave({'R', 'I', 'F', 'F'});
  QApplication::clipboard()->setText("other");
  EXPECT_EQ(changes, 2);
  service.watch({});
  QApplication::clipboard()->setText("again");
  EXPECT_EQ(changes, 2);
}

}  // namespace
