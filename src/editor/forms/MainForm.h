#pragma once
// The main window: menus, pop-up menus and the four toolbars built from the command
// table, the status bar, the work area, and the window's life from create to destroy.
// Its handlers keep their names; each is defined in the forms folder of the subsystem
// whose command it runs.

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadDialog.h"
#include "editor/Locators.h"
#include "editor/Player.h"
#include "editor/TransportControl.h"
#include "editor/WaveDisplay.h"
#include "editor/forms/MainFormOptions.h"
#include "editor/forms/ccursor.h"
#include "platform/TempFiles.h"
#include "playback/ThdTimer.h"
#include "transfer/SamplerComponents.h"

class QAction;
class QActionGroup;
class QIcon;
class QLabel;
class QMenu;
class QPainter;
class QSlider;
class QSpinBox;
class QToolBar;
class QWheelEvent;
class QWidget;

namespace editor {
struct CommandSpec;
struct LocatorButtons;
struct MouseContext;
}
namespace exporting {
struct SaveResult;
class tmidisave;
class tfontsave;
}
namespace processing {
struct ProcessResult;
struct RandomiseResult;
struct SilenceResult;
}
namespace saving {
struct SaveDialogs;
}

class LaterWindows;
class TPlugInForm;
class TProcessForm;
class LocatorButton;
class QMouseEvent;
class TWaveBox;

class TMainForm : public QMainWindow,
                  public analysis::DocumentHost,
                  public editor::TransportControl {
  Q_OBJECT
 public:
  // Runs FormCreate. Without a player the loop player is used. Tests build the cursor
  // timer without its thread and call its ticks by hand, and name the plug-in host library.
  explicit TMainForm(std::unique_ptr<editor::Player> player = nullptr,
                     playback::TThreadedTimer::ThreadMode cursorTimerMode =
                         playback::TThreadedTimer::ThreadMode::OwnThread,
                     const MainFormOptions& options = {});
  // Runs FormDestroy.
  ~TMainForm() override;

  // ---- Life of the window ----
  void FormCreate();
  void FormShow();
  void FormDeactivate();
  void FormCloseQuery(bool& CanClose);
  void FormClose();
  void FormDestroy();

  // ---- Busy protocol and status bar ----
  void SetBusy() override;
  void ClearBusy() override;
  void ShowFormatStatus() override;
  QLabel* StatusPanel(int index) const;
  void EnableCommands() override;
  void SetButtonCaptions();
  void RefreshFileMenu();
  // Moves path to the top of the reopen list unless it is there already; "" only
  // shows the stored entries.
  void AddRecentFile(const std::string& path);
  void SetBarHeights();
  // ---- Waveform view ----
  void Paintbox1Paint();
  void FormResize();
  void epImagePanel1MouseMove();
  const editor::WaveDisplay& waveDisplay() const { return display_; }
  TWaveBox* waveBox() const { return Paintbox1; }
  void BuildPlugInMenu();
  void SetPluginVisible(bool visible);

  // ---- Zoom, wheel and channel view (MainFormView.cpp) ----
  // A wheel turn seen by the application's event filter; true when it was over the work
  // area, which takes it.
  bool WheelHook(QObject* watched, QWheelEvent* event);
  void placeLocatorButtons(const editor::LocatorButtons& place);
  void drawBarStrips() override;
  // Paintbox3 shown this high; 0 hides it.
  void setTopBarHeight(int height);

  // ---- The save hand-shake ----
  // Every path of SaveitemClick ends here once; runs the pending completion, if any.
  void SaveEnded(bool saved);
  // A test's own Save in place of the real one; it must end in SaveEnded.
  void setSaveCommand(std::function<void(TMainForm&)> command) {
    saveCommand_ = std::move(command);
  }

  // ---- Saving WAV and AIFF files (src/export/forms/SaveCommands.cpp) ----
  void StartSaveSegment();
  void StartSaveSelected();
  void SaveDone(const exporting::SaveResult& result);
  void SaveAsDone(const exporting::SaveResult& result);
  void SaveRegionDone(const exporting::SaveResult& result);
  void SaveSegmentDone(const exporting::SaveResult& result);
  void SaveSegmentAtDone(const exporting::SaveResult& result);
  void SaveSegmentsDone(const exporting::SaveResult& result);
  // ---- The MIDI template (src/export/forms/MidiCommands.cpp) ----
  void SaveMidiDone(const exporting::tmidisave& thread);
  // ---- Sound banks (src/export/forms/BankCommands.cpp) ----
  void SaveSoundBankDone(const exporting::tfontsave& thread);
  void WritePbfBank(const exporting::SaveResult& result);
  // ---- Processing commands (src/processing/forms/MainFormProcess.cpp) ----
  void QuantiseDone(const processing::ProcessResult& result);
  void NormaliseDone(const processing::ProcessResult& result);
  void InvertDone(const processing::ProcessResult& result);
  void ConvertDone(const processing::ProcessResult& result, uint32_t oldRate,
                   uint16_t oldChannels);
  // (src/processing/forms/MainFormRandomise.cpp)
  void RandomiseDone(const processing::RandomiseResult& result, int64_t regionStart);
  // (src/processing/forms/MainFormStrip.cpp)
  void StripSilenceDone(processing::SilenceResult& result);
  // ---- Plug-ins (src/processing/forms/MainFormPlugins.cpp) ----
  void AddPlugInMenu();
  void HandlePlugInClick(QAction* Sender);
  void PlugInProcessDone();
  std::vector<QMenu*> PluginMenus;
  uint8_t PluginMenuCount = 0;
  std::unique_ptr<TPlugInForm> PlugInForm;
  std::unique_ptr<TProcessForm> ProcessForm;
  // The four save dialogs' names and folders, made on first use.
  saving::SaveDialogs& saveDialogs();
  int32_t SaveClickX = 0;  // the pointer's x over the waveform at the popup save

  // The toolbars' menu: File and Edit, in place of Qt's list of every toolbar.
  QMenu* createPopupMenu() override;

  // ---- For the main block and the tests ----
  QAction* action(const std::string& name) const;
  QMenu* menu(const std::string& name) const;
  QToolBar* toolbar(const std::string& name) const;
  editor::Player& player() { return *player_; }
  TDLib& dllLib() { return *DllLib; }
  playback::TThreadedTimer& cursorTimer() { return *SuperTimer1; }
  // The command line FormShow looks at (the application's arguments by default).
  void setCommandLine(QStringList arguments) { commandLine_ = std::move(arguments); }
  // A file named after the program's own name.
  bool hasFileArgument() const { return commandLine_.size() >= 2; }
  void setLaterWindows(LaterWindows* windows) { laterWindows_ = windows; }
  LaterWindows* laterWindows() const { return laterWindows_; }
  const std::optional<platform::TempFile>& undoFile() const { return doc::UndoStream; }

  // ---- DocumentHost ----
  std::string caption() const override;
  void setCaption(const std::string& text) override;
  bool promptOnClose() const override;
  void save(std::function<void(bool saved)> completion) override;
  void setCommandEnabled(const std::string& name, bool enabled) override;
  void setCommandChecked(const std::string& name, bool checked) override;
  void setCommandVisible(const std::string& name, bool visible) override;
  void setUndoCaption(const std::string& text) override;
  std::string undoCaption() const override;
  bool commandEnabled(const std::string& name) const override;
  void setPluginVisible(bool visible) override;
  void setStatusText(int panel, const std::string& text) override;
  void setSensitivitySlider(int position, bool enabled) override;
  void setSensitivityLabel(const std::string& text) override;
  void setTempoLabel(const std::string& text) override;
  void setBarsAndBeats(int bars, int beats) override;
  void UpdateTempo() override;
  void refreshFileMenu() override;
  void refreshRecentFiles() override;
  void placeLocatorButtonsAtViewEnds() override;
  void placeLeftLocatorButtonAtViewStart() override;
  void setSelectedSegmentViewVisible(bool visible) override;
  void setWaveformViewEnabled(bool enabled) override;
  void showHourglass() override;
  void restoreCursor() override;
  void showWaveformCursor(int16_t shown) override;
  void processPendingMessages() override;
  void resetWaveImages() override;
  void paintWaveform() override;
  void relayoutWorkArea() override;
  void setChannelVolume(int channels) override;
  void stopPlayback() override;
  void reloadPlayer() override;
  void closePlayer() override;
  void setPlayerFormat(unsigned rate, unsigned channels) override;
  void openPlayer() override;
  void stopCursorTimer() override;
  void setCursorTimerInterval(int ms) override;
  void truncateUndoFile() override;
  int sensitivityPosition() const override;
  void setSensitivityPosition(int position) override;
  std::string barsCaption() const override;
  std::string beatsCaption() const override;
  void setBarsCaption(const std::string& text) override;
  void setBeatsCaption(const std::string& text) override;
  int barsUpDown() const override;
  int beatsUpDown() const override;
  void setBarsUpDown(int position) override;
  void setBeatsUpDown(int position) override;
  bool commandChecked(const std::string& name) const override;
  std::string statusText(int panel) const override;
  void RenderWave() override;
  void LR2ClickFromPlayButton() override;
  void Button21MouseUp() override;
  void Button19MouseUp() override;
  bool defaultOneBar() const override;
  bool pluginsUnavailable() const override;
  bool playerOpen() const override;
  void releasePlayButtons() override;
  void selectSelectTool() override;
  void blankWaveImage() override;
  void restoreCursorColumn() override;

  // ---- Transport and play cursor (MainFormTransport.cpp) ----
  void PlaySelectedSegment() override;
  void SuperTimer1Timer();
  void waveAudio1Waveoutput();
  void setCursorTimerEnabled(bool enabled) override;
  // The cursor line is showing, at x.
  bool playCursorShown() const;
  int playCursorShownAt() const;

  // ---- Mouse tools (MainFormMouse.cpp) ----
  // Paintbox1's events, with the button, the modifiers and the position the box gives.
  void PaintBox1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void PaintBox1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void PaintBox1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  const TDataModule1& dataModule() const { return *DataModule1; }

  // ---- Sampler drivers and MIDI ports, reached by the transfer windows ----
  transfer::TSMIDIDriver SMIDIT;
  transfer::TSDSDriver SDST;
  transfer::TAkaiS2000Driver AkaiSTwoDrv;
  platform::MidiInput MidiInput1;
  platform::MidiOutput MidiOutput1;
  transfer::SamplerComponents samplerComponents() {
    return {SMIDIT, SDST, AkaiSTwoDrv, MidiInput1, MidiOutput1};
  }

 public slots:
  // ---- File ----
  void UpdateFileMenu();
  void OpenFile();
  void LoadFile(const QString& path);
  void SubOpenItem1Click();
  void RevertItemClick();
  void CloseFile();
  void OpenPointClick();
  void SavePointClick();
  void SaveitemClick();
  void SaveAsitemClick();
  void SaveSelectItemClick();
  void SaveRegionItemClick();
  void SplitMenuItemClick();
  void SaveMidMenuItemClick();
  void SaveSFItemClick();
  void SaveTrackItemClick();
  void SaveSFMClick();
  void Options1Click();
  void FileExitItemClick();
  // ---- Edit ----
  void Edit3Click();
  void mnuUndoClick();
  void Editexternally1Click();
  void StripSilence1Click();
  void mnuCopyAllClick();
  void mnuPasteAllKeepClick();
  void CropRegion1Click();
  void PopUpAddCurClick();
  void mnuLockAllClick();
  void mnuUnlockAllClick();
  // ---- View ----
  void ViewFTItemClick();
  void ViewETItemClick();
  void SelectionBar1Click();
  void Regionbar1Click();
  void mnuPpanelClick();
  void LeftChannelClick();
  void RightChannelClick();
  void ControlPanel1Click();
  // ---- Process ----
  void Adjustsamplerate1Click();
  void Convert1Click();
  void N8ths1Click();
  void Invert1Click();
  void Normalise1Click();
  void Bitreduction1Click();
  void Randomise1Click();
  void Recut1Click();
  void Smooth1Click();
  // ---- Sampler ----
  void BatchTransfer1Click();
  void SMIDITransfer1Click();
  void Transmit1Click();
  // ---- Hidden shortcuts ----
  void Silence1Click();
  void Reverse1Click();
  void Label2DblClick();
  void ShowTempo1Click();
  // ---- Help ----
  void HelpFileItemClick();
  void h1Click();
  void TipItemClick();
  void HelpAboutItemClick();
  // ---- Waveform pop-up menu ----
  void PopupMenu1Popup();
  void PopUpPlayClick();
  void PopUpSaveClick();
  void PopupZinClick();
  void PopUpZoutClick();
  void PopUp11Click() override;
  void PopUpZtsClick();
  void mnuSilenceClick();
  void mnuReverseClick();
  void CopySegment1Click();
  void PasteIntoSegment2Click();
  // ---- Toolbar and channel pop-up menus ----
  void FilePopClick();
  void EditPopClick();
  void LR1Click();
  void LR2Click();
  // ---- Toolbar buttons ----
  void chopbutClick();
  void ToolbarButton971Click();
  void CButtonClick();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void spdisClick();
  void bzoomClick();
  void ToolbarButton973Click();
  void breverseClick();
  void bcopyClick();
  void bssegClick();
  void Button3Click() override;
  void Button20Click() override;
  void Button4Click() override;
  void Button24Click() override;
  // ---- Sensitivity and tempo controls ----
  void TrackBar1Change();
  void UpDown1Click();
  void UpDown2Click();
  void Panel8DblClick();
  void Panel5DblClick();
  // ---- Toolbars and application events ----
  void Panel2DockChanged();
  void epImagePanel1Resize();
  void AppActivate();
  void AppDeActivate();
  void SpeedButton1MouseMove();

 public:
  // ---- Locators, bar strip and keys (MainFormLocators.cpp, MainFormKeys.cpp) ----
  void Button19MouseDown(QMouseEvent& event);
  void Button19MouseMove(QMouseEvent& event);
  void Button21MouseDown(QMouseEvent& event);
  void Button21MouseMove(QMouseEvent& event);
  void epImagePanel1MouseUp(QMouseEvent& event);
  void PaintBox2MouseDown(QMouseEvent& event);
  void PaintBox2MouseMove(QMouseEvent& event);
  void PaintBox2MouseUp(QMouseEvent& event);
  void PaintBox3MouseUp(QMouseEvent& event);
  void PaintBox2DblClick();
  void FormKeyPress(char Key);
  void FormKeyDown(Qt::KeyboardModifiers Shift);
  void FormKeyUp(Qt::KeyboardModifiers Shift);

 protected:
  bool event(QEvent* event) override;
  // Double clicks on the sensitivity, bars, beats and tempo labels.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class TForm4;  // OK applies the old right-mouse setting as the start does
  // ---- Building (MainFormBuild.cpp) ----
  void buildWindow();
  void buildToolbars();
  void buildWorkArea();
  void buildStatusBar();
  void buildHelpKey();
  void buildCommand(const editor::CommandSpec& command);
  QAction* makeAction(const editor::CommandSpec& command);
  QIcon buttonIcon(const editor::CommandSpec& command) const;
  static void addButton(QToolBar* bar, QAction* item, bool captioned);
  void bindHandler(QObject* sender, const char* signal, std::string_view handler);
  void addShortcutTwin(QAction* original);
  QActionGroup* buttonGroup(int group);
  void buildPlayControls();
  void buildChannelButton();  // MainFormView.cpp

  // ---- Start-up and shutdown helpers (MainFormLife.cpp) ----
  void setStartValues();
  void makeUndoFile();
  void readSettings();
  void showSettings();
  void takeSettings();
  void initialise();
  void takeBounds();
  void keepNormalBounds();
  void openCommandLineFile();
  // ---- Loading (MainFormLoad.cpp) ----
  void ensureOpenDialog();
  void takeOpenFolder();  // the open dialog's folder into its setting, for the close
  void dropOpenDialog();
  void loadToolbarLayout();
  void saveToolbarLayout() const;
  void applyOldRightMouse();

  // ---- Toolbars (MainFormFrame.cpp) ----
  void syncToolbarTicks();
  void toggleToolbar(const char* toolbarName);

  void showLaterWindow(QWidget* window);

  // ---- Mouse tools (MainFormMouse.cpp) ----
  void connectMouseTools();
  editor::MouseContext mouseContext() const;
  void paintMouseLines(QPainter& painter) const;
  void drawSelectionBars();
  void chooseTool(int16_t tool);

  // ---- Waveform view (MainFormWave.cpp) ----
  void buildWaveBoxes(QWidget* panel);
  void fillDisplay();
  void paintWaveBox(TWaveBox& box);
  void postOverflowWarning();
  void updateWaveBoxes();

  // ---- Transport (MainFormTransport.cpp) ----
  struct TransportParts;
  void buildTransport(playback::TThreadedTimer::ThreadMode cursorTimerMode);
  void erasePlayCursor();

  // ---- Locators, bar strip and keys ----
  class KeyWindow;
  void buildLocatorControls();
  void buildKeyPreview();
  editor::BarStrip barStrip() const;
  void dropLeftLocatorButton();
  void dropRightLocatorButton();
  void finishLocatorButtonDrop();
  void showLocatorButtonsInView();
  void afterRegionBarMove();
  void runBarCommand(editor::BarCommand command);
  std::shared_ptr<KeyWindow> keyWindow_;

  std::map<std::string, QAction*, std::less<>> actions_;
  std::map<std::string, QMenu*, std::less<>> menus_;
  std::map<std::string, QToolBar*, std::less<>> toolbars_;
  std::map<int, QActionGroup*> groups_;
  QLabel* panels_[4] = {};
  QWidget* Bevel4 = nullptr;
  QWidget* epImagePanel1 = nullptr;
  TWaveBox* Paintbox1 = nullptr;
  TWaveBox* PaintBox2 = nullptr;
  TWaveBox* Paintbox3 = nullptr;
  LocatorButton* Button19 = nullptr;
  LocatorButton* Button21 = nullptr;
  editor::WaveDisplay display_;
  int barStripHeight_ = 17;  // PaintBox2's height from the two View ticks
  bool overflowBoxOpen_ = false;
  bool analysisPosted_ = false;
  std::unique_ptr<analysis::LoadDialog> openDialog_;
  QSlider* TrackBar1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* edit1 = nullptr;
  QLabel* edit2 = nullptr;
  QSpinBox* UpDown1 = nullptr;
  QSpinBox* UpDown2 = nullptr;
  QObject* wheelFilter_ = nullptr;

  std::unique_ptr<TDataModule1> DataModule1;
  std::unique_ptr<editor::Player> player_;
  // The plug-in host component; made before FormCreate, so its box comes first.
  std::unique_ptr<TDLib> DllLib;
  std::unique_ptr<playback::TThreadedTimer> SuperTimer1;
  // The transport and what it drives; built after the work area and the timer.
  std::shared_ptr<TransportParts> transport_;
  std::string TempDir;
  std::string TempFileName;
  // Start values of later commands' own state.
  int DXRangeMode = 1;  // "Loop"
  struct PluginRun;
  std::shared_ptr<PluginRun> pluginRun_;
  // False when the plug-in run had nothing to do; throws when it could not start.
  bool startPluginProcessing();
  // True when the points must be found anew (the channels changed).
  bool adoptPluginOutput(const PluginRun& run);
  void restoreBeforePluginRun(const PluginRun& run);
  int pluginMenuInsertAt_ = 5;
  std::string cpuProbeLibrary_;
  std::string NormalisePercent = "100";
  bool NormaliseRecut = true;
  bool NormaliseDC = true;
  int QuantiseLevel = 4;
  int ProcessChoice = 0;
  int StripMode = 0;
  int BarSplit = 9;
  bool Closing = false;
  bool closed_ = false;
  // A Yes to the close question saved the file: the next close asks nothing.
  bool saveBeforeCloseDone_ = false;
  std::function<void(bool)> pendingSave_;
  std::function<void(TMainForm&)> saveCommand_;
  std::shared_ptr<saving::SaveDialogs> saveDialogs_;
  QStringList commandLine_;
  LaterWindows* laterWindows_ = nullptr;
  // The bounds of the last normal state, as FormShow restores them (the frame's corner,
  // the inside's size), and the frame's corner seen from the inside's in that state.
  QRect normalBounds_;
  QPoint frameOffset_;
};
