// Zoom In, Zoom Out, Zoom (1:1) and Zoom To Segment on the document, with the view
// tail they end in. Expected views are worked out by hand from the centred-view rule.

#include <functional>

#include "ViewFixture.h"
#include "editor/EditState.h"

namespace editor_testing {
namespace {

using Zoom = ViewTest;

void segments(const std::vector<std::pair<uint32_t, uint8_t>>& points) {
  int i = 0;
  for (const auto& [position, channel] : points) {
    doc::SegmentPoints[size_t(++i)].Position = position;
    doc::SegmentPoints[size_t(i)].Channel = channel;
  }
  doc::SegmentCount = i;
}

TEST_F(Zoom, InAroundTheClickKeepsInsideTheSample) {
  struct Case {
    int32_t centre;
    int64_t start, end;
  };
  // 412 puts both ends on a half: 11,686.5 and 33,736.5 go to the even neighbours.
  for (const Case c : {Case{400, 22050, 66150}, Case{40, 0, 44100}, Case{780, 44100, 88200},
                       Case{412, 23372, 67472}}) {
    SCOPED_TRACE(c.centre);
    view(0, 88200);
    editor::ZoomCentreX = c.centre;
    model.ZoomIn();
    EXPECT_EQ(doc::ViewStart, c.start);
    EXPECT_EQ(doc::ViewEnd, c.end);
    EXPECT_EQ(doc::ViewLength, 44100);
    EXPECT_DOUBLE_EQ(doc::ZoomFactor, 2.0);
  }
}

TEST_F(Zoom, InSetsPanelItemsAndCursorPace) {
  editor::ZoomCentreX = 400;
  model.ZoomIn();
  EXPECT_EQ(zoomText(), "x 2.0");
  EXPECT_EQ(lastEnabled("PopUpZout"), 1);
  EXPECT_EQ(lastEnabled("PopupZin"), -1);
  // d = 44100 / (44100 / 2) = 2.0: step 16, 1/800 s a pixel times 16.
  EXPECT_EQ(doc::CursorStep, 16);
  EXPECT_EQ(transport.interval, 20);
  EXPECT_TRUE(host.recorded("RenderWave()"));
  EXPECT_EQ(window.barDraws, 1);
}

TEST_F(Zoom, InOnStereoStartsOnAWholeFrame) {
  sample(2, 176400);
  editor::ZoomCentreX = 403;
  model.ZoomIn();
  // C - H = 22,380.75 -> 2 x 22,381 = 44,762, down to 44,760; C + H -> 2 x 66,481.
  EXPECT_EQ(doc::ViewStart, 44760);
  EXPECT_EQ(doc::ViewEnd, 132962);
  EXPECT_EQ(zoomText(), "x 2.0");
  // d = 44100 / (88202 / 2) just under 1: step 8. The interval is the transport's,
  // 88202 / 44100 / 800 x 1000 x 8 = 20.0005, not halved again for 16 bits.
  EXPECT_EQ(doc::CursorStep, 8);
  EXPECT_EQ(transport.interval, 20);
}

TEST_F(Zoom, InAtTheLimitStaysThereAndDisablesZoomIn) {
  sample(1, 705600);
  view(352800 - 689, 352800 + 689);  // factor just over 512
  editor::ZoomCentreX = 400;
  model.ZoomIn();
  // Factor 512: H = 344.53; 2 x Round(176,055.47) .. 2 x Round(176,744.53).
  EXPECT_EQ(doc::ViewStart, 352110);
  EXPECT_EQ(doc::ViewEnd, 353490);
  EXPECT_EQ(lastEnabled("PopupZin"), 0);
  EXPECT_EQ(zoomText(), "x511.0");
}

TEST_F(Zoom, EightTimesInOnATinySampleThenRefused) {
  sample(1, 1000);
  editor::ZoomCentreX = 400;
  for (const char* text : {"x 2.0", "x 4.0", "x 8.0", "x16.0", "x31.0", "x62.0", "x125.0",
                           "x250.0"}) {
    model.ZoomIn();
    EXPECT_EQ(zoomText(), text);
  }
  EXPECT_EQ(doc::ViewStart, 498);
  EXPECT_EQ(doc::ViewEnd, 502);
  EXPECT_EQ(lastEnabled("PopupZin"), -1);

  // Both ends of the next view round to 500: a view of nothing is refused.
  host.calls().clear();
  model.ZoomIn();
  EXPECT_EQ(doc::ViewStart, 498);
  EXPECT_EQ(doc::ViewEnd, 502);
  EXPECT_EQ(doc::ViewLength, 4);
  EXPECT_DOUBLE_EQ(doc::ZoomFactor, 250.0);
  EXPECT_EQ(zoomText(), "x250.0");
  EXPECT_EQ(lastEnabled("PopupZin"), 0);
  EXPECT_FALSE(host.recorded("RenderWave()"));
}

TEST_F(Zoom, ToSegmentThenOutTwice) {
  segments({{29400, 1}, {58800, 1}});
  editor::MouseX = 400;
  editor::ZoomCentreX = 400;
  model.ZoomToSegment();
  EXPECT_EQ(doc::ViewStart, 29400);
  EXPECT_EQ(doc::ViewEnd, 58800);
  EXPECT_EQ(zoomText(), "x3.0");
  EXPECT_EQ(lastEnabled("PopUpZout"), 1);

  // Round(3 / 2) = 2.
  model.ZoomOut();
  EXPECT_EQ(doc::ViewStart, 22050);
  EXPECT_EQ(doc::ViewEnd, 66150);
  EXPECT_EQ(zoomText(), "x2.0");
  EXPECT_EQ(lastEnabled("PopupZin"), 1);
  EXPECT_EQ(lastEnabled("PopUpZout"), 1);

  model.ZoomOut();
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 88200);
  EXPECT_EQ(zoomText(), "x1.0");
  EXPECT_EQ(lastEnabled("PopUpZout"), 0);
}

TEST_F(Zoom, ToSegmentDisablesZoomInByTheNewFactor) {
  struct Case {
    const char* name;
    int64_t viewStart, viewEnd;
    uint32_t from, to;
    int zoomIn;  // last state asked of "Zoom In"
  };
  // A 400-byte segment is a factor of 220.5 however wide the view was; a wide segment
  // from a deep view must leave Zoom In alone.
  for (const Case c : {Case{"narrow from whole", 0, 88200, 44000, 44400, 0},
                       Case{"wide from deep", 44000, 44400, 29400, 58800, -1}}) {
    SCOPED_TRACE(c.name);
    host.calls().clear();
    view(c.viewStart, c.viewEnd);
    segments({{c.from, 1}, {c.to, 1}});
    editor::MouseX = 400;
    model.ZoomToSegment();
    EXPECT_EQ(doc::ViewStart, c.from);
    EXPECT_EQ(doc::ViewEnd, c.to);
    EXPECT_EQ(lastEnabled("PopupZin"), c.zoomIn);
  }
}

TEST_F(Zoom, ToSegmentOfOneChannelUsesItsOwnPointsAndSentinels) {
  struct Case {
    uint8_t channel;
    int64_t start, end;
  };
  // Apart, the right channel (1) ends 2 bytes short of the sample: 176,398, cleared to
  // 176,396. The other channel's points are passed over both ways.
  for (const Case c : {Case{1, 80000, 176396}, Case{2, 40000, 100000}}) {
    SCOPED_TRACE(int(c.channel));
    sample(2, 176400);
    segments({{40000, 2}, {80000, 1}, {100000, 2}});
    doc::SelectedChannel = c.channel;
    editor::MouseX = 400;  // byte 88,200
    model.ZoomToSegment();
    EXPECT_EQ(doc::ViewStart, c.start);
    EXPECT_EQ(doc::ViewEnd, c.end);
    EXPECT_EQ(doc::SegmentPoints[0].Channel, c.channel);
    EXPECT_EQ(doc::SegmentPoints[4].Channel, c.channel);
  }
}

TEST_F(Zoom, ToSegmentBetweenPointsCloserThanAFrameIsRefused) {
  segments({{44100, 1}, {44102, 1}});
  editor::MouseX = 400;
  model.ZoomToSegment();
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 88200);
  EXPECT_DOUBLE_EQ(doc::ZoomFactor, 1.0);
  EXPECT_EQ(zoomText(), "");
  EXPECT_FALSE(host.recorded("RenderWave()"));
}

TEST_F(Zoom, ToSegmentSelectsTheSegmentWhenOneIsChosen) {
  segments({{29400, 1}, {58800, 1}});
  doc::SelectedEnd = 58800;
  doc::SelectedIndexSaved = 2;
  doc::SelectedIndex = 7;
  editor::MouseX = 400;
  model.ZoomToSegment();
  EXPECT_TRUE(doc::SegmentSelected);
  EXPECT_EQ(lastEnabled("SaveSelectItem"), 1);
  EXPECT_EQ(lastEnabled("button4"), 1);
  EXPECT_EQ(doc::SelectedIndex, 2);
}

TEST_F(Zoom, WholeSampleLeavesZoomOutAsItWas) {
  view(22050, 66150);
  model.ZoomWhole();
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 88200);
  EXPECT_EQ(zoomText(), "x1.0");
  EXPECT_EQ(lastEnabled("PopupZin"), 1);
  EXPECT_EQ(lastEnabled("PopUpZout"), -1);
}

TEST_F(Zoom, OnlyZoomInWholeAndWheelRestartTheRunningCursor) {
  struct Case {
    const char* name;
    std::function<void(editor::ViewModel&)> run;
    bool starts;
  };
  const Case cases[] = {
      {"in", [](editor::ViewModel& m) { m.ZoomIn(); }, true},
      {"out", [](editor::ViewModel& m) { m.ZoomOut(); }, false},
      {"whole", [](editor::ViewModel& m) { m.ZoomWhole(); }, true},
      {"segment", [](editor::ViewModel& m) { m.ZoomToSegment(); }, false},
      {"wheel", [](editor::ViewModel& m) { m.Wheel(120); }, true},
  };
  for (const bool running : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (running ? " running" : " stopped"));
      view(22050, 66150);
      segments({{29400, 1}, {58800, 1}});
      editor::ZoomCentreX = editor::MouseX = 400;
      doc::CursorRunning = running;
      transport.enabled = false;
      c.run(model);
      EXPECT_EQ(transport.enabled, running && c.starts);
    }
  }
}

TEST_F(Zoom, TheCursorKeepsItsSamplePosition) {
  doc::PlayCursorX = 200;  // byte 22,050 of the whole view
  editor::ZoomCentreX = 40;
  model.ZoomIn();  // 0 .. 44,100
  EXPECT_EQ(doc::PlayCursorX, 400);
}

TEST_F(Zoom, LocatorButtonsShowOnlyInsideTheView) {
  struct Case {
    int64_t left, right;
    editor::LocatorButtons place;
  };
  // View 22,050 .. 66,150: 44,100 bytes over 800 pixels. The left button shows from the
  // view's start up to before its end, the right one after its start up to its end.
  const Case cases[] = {
      {22050, 66150, {true, 0, true, 800}},
      {66150, 22050, {false, 800, false, 0}},
      {33075, 55125, {true, 200, true, 600}},
      {0, 88200, {false, -400, false, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    view(22050, 66150);
    doc::LeftLocator = c.left;
    doc::RightLocator = c.right;
    EXPECT_EQ(editor::locatorButtons(800), c.place);
  }
  doc::LeftLocator = 22050;
  doc::RightLocator = 66150;
  view(0, 88200);
  editor::ZoomCentreX = 40;
  model.ZoomIn();  // 0 .. 44,100
  EXPECT_EQ(window.placed, (editor::LocatorButtons{true, 400, false, 1200}));
}

}  // namespace
}  // namespace editor_testing
