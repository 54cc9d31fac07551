// The toolbar buttons' pictures: the desktop theme's where it has the action, else one of
// ours; and at the window's first size every button shows, none behind the "»".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/Settings.h"
#include "support/MainFormFixture.h"
#include "support/TempFolder.h"

namespace {

struct Picture {
  const char* button;
  const char* themeName;  // the freedesktop name; "" where the theme has no such action
};

const Picture kPictures[] = {
    {"SpeedButton11", "document-open"},
    {"SaveWaveB", "document-save"},
    {"SaveMidB", ""},
    {"SaveSFB", ""},
    {"SaveSFMB", ""},
    {"SpeedButton12", "edit-undo"},
    {"SpeedButton17", ""},
    {"SpeedButton18", ""},
    {"SpeedButton19", ""},
    {"chopbut", ""},
    {"SpeedButton16", "multimedia-volume-control"},
    {"ToolbarButton971", ""},
    {"CButton", ""},
    {"SpeedButton5", ""},
    {"SpeedButton6", ""},
    {"SpeedButton7", ""},
    {"SpeedButton1", ""},
    {"SpeedButton2", ""},
    {"SpeedButton3", ""},
    {"spdis", ""},
    {"bzoom", "zoom-in"},
    {"ToolbarButton973", "zoom-original"},
    {"breverse", ""},
    {"bcopy", ""},
    {"bsseg", ""},
    {"Button3", "media-playback-start"},
    {"Button20", "media-playlist-repeat"},
    {"button4", ""},
    {"Button24", "media-playback-stop"},
};

// An icon theme of its own in a folder: every freedesktop name of the table as a
// 16 x 16 picture when `withIcons`, else none.
void useTheme(const std::filesystem::path& folder, bool withIcons) {
  const std::filesystem::path theme = folder / "BlTestTheme";
  std::filesystem::create_directories(theme / "16x16/actions");
  std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=BlTestTheme\n"
                                          "Directories=16x16/actions\n\n"
                                          "[16x16/actions]\nSize=16\nContext=Actions\n"
                                          "Type=Fixed\n";
  if (withIcons) {
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    for (const Picture& picture : kPictures) {
      if (*picture.themeName == 0) continue;
      const std::string file = (theme / "16x16/actions" / picture.themeName).string() + ".png";
      ASSERT_TRUE(square.save(QString::fromStdString(file)));
    }
  }
  QIcon::setThemeSearchPaths({QString::fromStdString(folder.string())});
  QIcon::setThemeName("BlTestTheme");
}

bool hasInk(const QIcon& icon) {
  const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

class ToolbarPictures : public editor_testing::MainFormFixture {
 protected:
  std::unique_ptr<TMainForm> startWithLegends(bool legends) {
    auto window = startWindow();
    editor::settings.ShowLegends = legends;
    window->SetButtonCaptions();
    QApplication::processEvents();
    return window;
  }
};

TEST_F(ToolbarPictures, TheThemesPictureWhereItHasTheActionElseOurs) {
  testing_support::TempFolder icons("icons");
  useTheme(icons.path(), true);
  const auto window = startWindow();
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.button);
    const QIcon icon = window->action(picture.button)->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.name(), QString(picture.themeName));
    EXPECT_TRUE(hasInk(icon));
  }
}

TEST_F(ToolbarPictures, WithoutAThemeEveryButtonHasAPictureOfItsOwn) {
  testing_support::TempFolder icons("icons");
  useTheme(icons.path(), false);
  const auto window = startWindow();
  std::vector<std::pair<std::string, QImage>> seen;
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.button);
    const QIcon icon = window->action(picture.button)->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(hasInk(icon));
    const QImage image = icon.pixmap(16, 16).toImage();
    for (const auto& [other, otherImage] : seen)
      EXPECT_NE(image, otherImage) << "the same picture as " << other;
    seen.emplace_back(picture.button, image);
  }
}

// The buttons that have a caption show it beside the picture: the channel button, the
// time signature and, with their legends on, the four transport buttons.
TEST_F(ToolbarPictures, CaptionsStandBesideThePictures) {
  for (const bool legends : {true, false}) {
    SCOPED_TRACE(legends ? "legends" : "no legends");
    const auto window = startWithLegends(legends);
    for (const char* name : {"Panel3", "Panel1", "Panel2", "Panel4"}) {
      QToolBar* bar = window->toolbar(name);
      for (QAction* action : bar->actions()) {
        const std::string button = action->objectName().toStdString();
        const auto* shown = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (!shown) continue;  // the Play toolbar's other controls
        SCOPED_TRACE(button);
        const bool transport = button == "Button3" || button == "Button20" ||
                               button == "button4" || button == "Button24";
        const bool captioned = button == "CButton" || button == "SigButton" ||
                               (transport && legends);
        EXPECT_EQ(shown->toolButtonStyle(),
                  captioned ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
      }
    }
  }
}

// Every shown action of every toolbar has its button inside the bar, and the bar's
// extension button, behind which Qt hides what does not fit, stays hidden.
TEST_F(ToolbarPictures, AtTheFirstSizeNoButtonHidesBehindTheExtension) {
  for (const bool legends : {true, false}) {
    SCOPED_TRACE(legends ? "legends" : "no legends");
    const auto window = startWithLegends(legends);
    ASSERT_EQ(window->size(), QSize(640, 480));
    for (const char* name : {"Panel3", "Panel1", "Panel2", "Panel4"}) {
      SCOPED_TRACE(name);
      QToolBar* bar = window->toolbar(name);
      ASSERT_TRUE(bar->isVisible());
      const auto* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      ASSERT_TRUE(extension);
      EXPECT_FALSE(extension->isVisible());
      for (QAction* action : bar->actions()) {
        if (!action->isVisible()) continue;
        SCOPED_TRACE(action->objectName().toStdString());
        QWidget* shown = bar->widgetForAction(action);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(bar->rect().contains(shown->geometry()));
      }
    }
  }
}

}  // namespace
