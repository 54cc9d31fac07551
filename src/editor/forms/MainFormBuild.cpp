// Building the main window from the command table: menus, pop-up menus, toolbars,
// status bar and work area.

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editor/ButtonPictures.h"
#include "editor/MainFormCommands.h"
#include "editor/forms/CountBox.h"
#include "editor/forms/HintPanel.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/NotchSlider.h"
#include "editor/forms/WaveBox.h"

namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

struct ToolbarPlace {
  const char* name;
  const char* title;
  Qt::ToolBarArea area;
};

// The File and View toolbars on the top dock, Edit on the right, Play at the bottom.
constexpr ToolbarPlace kToolbars[] = {
    {"Panel3", "File", Qt::TopToolBarArea},
    {"Panel1", "View", Qt::TopToolBarArea},
    {"Panel2", "Edit", Qt::RightToolBarArea},
    {"Panel4", "Play", Qt::BottomToolBarArea},
};

constexpr int kButtonPictureSize = 16;

struct PanelLayout {
  int width;
  const char* text;
};

// Panel 0, the hint, has no width of its own: it takes what the others leave.
constexpr PanelLayout kPanels[] = {{0, "Hint"}, {150, "No File Loaded"}, {90, ""}, {20, "x1.0"}};
// The sensitivity slider's least width: a drag of it still picks out a percentage.
constexpr int kSliderMinimumWidth = 120;
// The widest tempo text of a loop: five digits before the point.
constexpr char kWidestTempoText[] = "00000.00 BPM";
// The zoom panel's widest text, which it shows whole.
constexpr char kWidestZoomText[] = "x250.0";

template <class T>
T* named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

// A caption and the box of the number it names, side by side.
QWidget* countPanel(QWidget* parent, const char* name, QLabel* caption, QSpinBox* box,
                    int captionWidth) {
  auto* panel = named(new QWidget(parent), name);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  caption->setMinimumWidth(captionWidth);
  row->addWidget(caption);
  row->addWidget(box);
  return panel;
}

}  // namespace

void TMainForm::buildWindow() {
  setObjectName("MainForm");
  setWindowTitle("Brackenloop");
  setMinimumSize(480, 350);
  menuBar()->setObjectName("MainMenu1");
  buildToolbars();
  for (const editor::CommandSpec& command : editor::mainFormCommands()) buildCommand(command);
  buildPlayControls();
  buildChannelButton();
  buildWorkArea();
  buildStatusBar();
  buildHelpKey();
}

// F1 over the window shows the help's contents; over an open menu, the application's
// hook shows the item's topic instead.
void TMainForm::buildHelpKey() {
  auto* helpKey = named(new QAction(this), "HelpKey");
  helpKey->setShortcut(Qt::Key_F1);
  addAction(helpKey);
  connect(helpKey, &QAction::triggered, this, &TMainForm::HelpFileItemClick);
}

void TMainForm::buildToolbars() {
  for (const ToolbarPlace& place : kToolbars) {
    auto* bar = named(new QToolBar(place.title, this), place.name);
    // Small pictures: the transport buttons without legends are 28 pixels wide.
    bar->setIconSize(QSize(kButtonPictureSize, kButtonPictureSize));
    addToolBar(place.area, bar);
    toolbars_.emplace(place.name, bar);
    connect(bar, &QToolBar::visibilityChanged, this, &TMainForm::syncToolbarTicks);
    connect(bar, &QToolBar::topLevelChanged, this, &TMainForm::Panel2DockChanged);
  }
  // The toolbars' menu belongs to the docks and the File, Edit and Play toolbars only.
  toolbar("Panel1")->setContextMenuPolicy(Qt::PreventContextMenu);
}

void TMainForm::buildCommand(const editor::CommandSpec& command) {
  using editor::CommandKind;
  if (command.kind == CommandKind::Item || command.kind == CommandKind::Button) {
    QAction* item = makeAction(command);
    if (command.kind == CommandKind::Button)
      addButton(toolbar(std::string(command.parent)), item, !command.caption.empty());
    else
      menu(std::string(command.parent))->addAction(item);
    return;
  }

  auto* popup = new QMenu(qt(command.caption), this);
  popup->setObjectName(qt(command.name));
  QAction* opener = popup->menuAction();
  opener->setObjectName(qt(command.name));
  opener->setVisible(!command.hidden);
  opener->setEnabled(!command.disabled);
  opener->setProperty("topic", command.topic);
  if (command.kind == CommandKind::Menu) {
    if (command.parent == editor::kMenuBar)
      menuBar()->addMenu(popup);
    else
      menu(std::string(command.parent))->addMenu(popup);
  }
  if (!command.handler.empty()) bindHandler(popup, "aboutToShow()", command.handler);
  menus_.emplace(command.name, popup);
  actions_.emplace(command.name, opener);
}

QAction* TMainForm::makeAction(const editor::CommandSpec& command) {
  auto* item = new QAction(this);
  item->setObjectName(qt(command.name));
  // A button without a caption is named by its short hint, for screen readers and the
  // menu of a toolbar too short for it.
  const bool captionless = command.kind == editor::CommandKind::Button && command.caption.empty();
  item->setText(qt(captionless ? editor::shortHint(command.hint) : command.caption));
  if (command.kind == editor::CommandKind::Button) item->setIcon(buttonIcon(command));
  if (!command.hint.empty()) {
    item->setToolTip(qt(editor::shortHint(command.hint)));
    item->setStatusTip(qt(editor::longHint(command.hint)));
  }
  if (!command.shortcut.empty())
    item->setShortcut(QKeySequence(qt(command.shortcut), QKeySequence::PortableText));
  item->setCheckable(command.checkable);
  item->setChecked(command.checked);
  item->setEnabled(!command.disabled);
  item->setVisible(!command.hidden);
  item->setProperty("topic", command.topic);
  if (command.group == editor::kToolGroup || command.group == editor::kTransportGroup)
    item->setActionGroup(buttonGroup(command.group));
  if (!command.handler.empty()) bindHandler(item, "triggered(bool)", command.handler);
  if (editor::needsShortcutTwin(command)) addShortcutTwin(item);
  actions_.emplace(command.name, item);
  return item;
}

// Our own picture, at the sizes a toolbar asks for, stands in where the desktop's icon
// theme has none for the action.
QIcon TMainForm::buttonIcon(const editor::CommandSpec& command) const {
  const QColor ink = palette().color(QPalette::ButtonText);
  QIcon own;
  for (const int size : {16, 24, 32, 48})
    own.addPixmap(QPixmap::fromImage(editor::buttonPicture(command.name, size, ink)));
  return command.icon.empty() ? own : QIcon::fromTheme(qt(command.icon), own);
}

// A button with a caption shows it beside its picture.
void TMainForm::addButton(QToolBar* bar, QAction* item, bool captioned) {
  bar->addAction(item);
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item));
  if (button && captioned) button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TMainForm::bindHandler(QObject* sender, const char* signal, std::string_view handler) {
  const QByteArray slot = QByteArray(handler.data(), qsizetype(handler.size())) + "()";
  const int slotIndex = metaObject()->indexOfSlot(slot.constData());
  const int signalIndex = sender->metaObject()->indexOfSignal(signal);
  if (slotIndex < 0 || signalIndex < 0) {
    qWarning("TMainForm: no slot %s", slot.constData());
    return;
  }
  if (connect(sender, sender->metaObject()->method(signalIndex), this,
              metaObject()->method(slotIndex)))
    sender->setProperty("handler", QString::fromLatin1(slot.chopped(2)));
}

// Qt disables the shortcut of an action it cannot show; a window-level action with the
// same keys triggers the item instead. The item's own shortcut only shows in its menu.
void TMainForm::addShortcutTwin(QAction* original) {
  auto* twin = new QAction(this);
  twin->setObjectName(original->objectName() + "Twin");
  twin->setShortcut(original->shortcut());
  original->setShortcutContext(Qt::WidgetShortcut);
  addAction(twin);
  connect(twin, &QAction::triggered, original, &QAction::trigger);
}

QActionGroup* TMainForm::buttonGroup(int group) {
  QActionGroup*& found = groups_[group];
  if (found) return found;
  found = new QActionGroup(this);
  found->setObjectName(QString("Group%1").arg(group));
  found->setExclusionPolicy(group == editor::kToolGroup
                                ? QActionGroup::ExclusionPolicy::Exclusive
                                : QActionGroup::ExclusionPolicy::ExclusiveOptional);
  return found;
}

// The sensitivity and tempo controls that share the Play toolbar.
void TMainForm::buildPlayControls() {
  QToolBar* play = toolbar("Panel4");
  // The percentage under the slider, so a reading that gains a digit never moves the
  // slider under the pointer, and the slider keeps the row's room.
  auto* sensitivity = named(new QWidget(play), "SensitivityPanel");
  sensitivity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(sensitivity);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  Label2 = named(new QLabel("0%", sensitivity), "Label2");
  Label2->setAlignment(Qt::AlignCenter);
  TrackBar1 = named(new NotchSlider(Qt::Horizontal, sensitivity), "TrackBar1");
  column->addWidget(TrackBar1);
  column->addWidget(Label2);
  TrackBar1->setRange(0, 65535);
  // A notch of the wheel or an arrow key is 1 %, Page Up and Page Down 10 %.
  TrackBar1->setSingleStep(655);
  TrackBar1->setPageStep(6554);
  // The control that chooses the hits keeps room to be dragged in; the tempo controls
  // after it go behind the toolbar's extension first.
  TrackBar1->setMinimumWidth(kSliderMinimumWidth);
  TrackBar1->setEnabled(false);
  connect(TrackBar1, &QSlider::valueChanged, this, &TMainForm::TrackBar1Change);
  // The counts show in their boxes only; edit1 and edit2 keep the captions the tempo is
  // read from.
  edit1 = named(new QLabel("0", play), "edit1");
  edit2 = named(new QLabel("0", play), "edit2");
  for (QLabel* caption : {edit1, edit2}) caption->hide();
  const auto handBack = [this] { Paintbox1->setFocus(Qt::OtherFocusReason); };
  UpDown1 = named(new CountBox(play, handBack), "UpDown1");
  connect(UpDown1, &QSpinBox::valueChanged, this, &TMainForm::UpDown1Click);
  UpDown2 = named(new CountBox(play, handBack), "UpDown2");
  connect(UpDown2, &QSpinBox::valueChanged, this, &TMainForm::UpDown2Click);
  // As wide as 32767, so a count that gains a digit moves nothing.
  for (QSpinBox* upDown : {UpDown1, UpDown2}) upDown->setRange(0, 32767);
  Label3 = named(new QLabel("0.00 BPM", play), "Label3");
  // As wide as the widest tempo a loop has, so a digit more moves nothing.
  Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance(kWidestTempoText) +
                          2 * Label3->margin());
  UpDown1->setToolTip("Bars of the loop region");
  UpDown2->setToolTip("Beats of the loop region after its bars (4 to the bar)");
  // Each number with its caption, as the bars and beats of the tempo dialog are named,
  // the beats under the bars: the toolbar then has room for the slider and the tempo.
  auto* barsCaption = named(new QLabel("Bars"), "BarsCaption");
  auto* beatsCaption = named(new QLabel("Beats"), "BeatsCaption");
  const int captionWidth =
      std::max(barsCaption->sizeHint().width(), beatsCaption->sizeHint().width());
  auto* counts = named(new QWidget(play), "CountsPanel");
  auto* rows = new QVBoxLayout(counts);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QWidget* bars = countPanel(counts, "Panel8", barsCaption, UpDown1, captionWidth);
  QWidget* beats = countPanel(counts, "Panel5", beatsCaption, UpDown2, captionWidth);
  rows->addWidget(bars);
  rows->addWidget(beats);
  for (QWidget* control : std::initializer_list<QWidget*>{sensitivity, counts, Label3})
    play->addWidget(control);
  for (QObject* watched : std::initializer_list<QObject*>{Label2, bars, barsCaption, beats,
                                                          beatsCaption, Label3})
    watched->installEventFilter(this);
}

void TMainForm::buildWorkArea() {
  auto* central = named(new QWidget(this), "MainPanel");
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bevel = named(new QFrame(central), "Bevel4");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFixedHeight(4);
  bevel->hide();
  Bevel4 = bevel;
  layout->addWidget(Bevel4);

  auto* panel = named(new QFrame(central), "epImagePanel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(3);
  epImagePanel1 = panel;
  layout->addWidget(epImagePanel1, 1);
  // The children are placed by epImagePanel1Resize, not by a layout.
  buildWaveBoxes(epImagePanel1);
  // A click on the waveform takes the keyboard back from a box of the toolbars, so the
  // single-key commands reach the window again.
  Paintbox1->setFocusPolicy(Qt::ClickFocus);
  Button19 = named(new LocatorButton("L", "Click and drag to set left locator position",
                                     epImagePanel1),
                   "Button19");
  Button21 = named(new LocatorButton("R", "Click and drag to set right locator position",
                                     epImagePanel1),
                   "Button21");
  for (LocatorButton* button : {Button19, Button21}) button->setEnabled(false);
  buildLocatorControls();
  epImagePanel1->setMouseTracking(true);
  epImagePanel1->installEventFilter(this);
  setCentralWidget(central);
  // The waveform's menu opens on a right click only with the old right button.
  Paintbox1->setContextMenuPolicy(Qt::PreventContextMenu);
  connectMouseTools();
}

void TMainForm::buildStatusBar() {
  statusBar()->setObjectName("StatusBar");
  for (int i = 0; i < 4; ++i) {
    // The hint panel stretches into what the other three leave.
    QLabel* panel = i == 0 ? new HintPanel(statusBar()) : new QLabel(statusBar());
    panel->setText(kPanels[i].text);
    panel->setObjectName(QString("StatusPanel%1").arg(i));
    if (i > 0) {
      panel->setFixedWidth(kPanels[i].width);
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    statusBar()->addWidget(panel, i == 0 ? 1 : 0);
    panels_[i] = panel;
  }
  // The zoom text starts right inside the frame, which holds exactly the widest one.
  QLabel* zoom = panels_[3];
  zoom->setIndent(0);
  const double textWidth = QFontMetricsF(statusBar()->font()).horizontalAdvance(kWidestZoomText);
  zoom->setFixedWidth(int(std::ceil(textWidth)) + 2 * zoom->frameWidth());
}

QAction* TMainForm::action(const std::string& name) const {
  const auto found = actions_.find(name);
  return found == actions_.end() ? nullptr : found->second;
}

QMenu* TMainForm::menu(const std::string& name) const {
  const auto found = menus_.find(name);
  return found == menus_.end() ? nullptr : found->second;
}

QToolBar* TMainForm::toolbar(const std::string& name) const {
  const auto found = toolbars_.find(name);
  return found == toolbars_.end() ? nullptr : found->second;
}

QLabel* TMainForm::StatusPanel(int index) const {
  return index >= 0 && index < 4 ? panels_[index] : nullptr;
}
