#include "editor/forms/MainBlock.h"

#include <QApplication>

#include "editor/Settings.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/Unit2.h"
#include "platform/Dialogs.h"

namespace {

class Trace {
 public:
  explicit Trace(std::vector<std::string>* steps) : steps_(steps) {}
  void operator()(std::string step) const {
    if (steps_) steps_->push_back(std::move(step));
  }

 private:
  std::vector<std::string>* steps_;
};

std::string splashState(const TForm2* splash) {
  if (!splash) return "splash gone";
  return splash->isVisible() ? "splash visible" : "splash hidden";
}

// While the splash is up it steps aside for every box, so no start-up question stands
// behind it; it comes back once the last box is answered, unless a click had hidden it.
class SplashAside final : public platform::BoxWatcher {
 public:
  explicit SplashAside(TForm2& splash) : splash_(splash) { platform::installBoxWatcher(this); }
  SplashAside(const SplashAside&) = delete;
  SplashAside& operator=(const SplashAside&) = delete;
  ~SplashAside() override { platform::installBoxWatcher(nullptr); }

  void boxOpening() override {
    if (open_++ > 0) return;
    wasVisible_ = splash_.isVisible();
    splash_.hide();
  }
  void boxClosed() override {
    if (--open_ > 0 || !wasVisible_) return;
    splash_.show();
    splash_.repaint();
  }

 private:
  TForm2& splash_;
  int open_ = 0;
  bool wasVisible_ = false;
};

template <class Window, class... Args>
std::unique_ptr<Window> create(const Trace& trace, const char* name, const TForm2* splash,
                               Args&&... args) {
  auto window = std::make_unique<Window>(std::forward<Args>(args)...);
  trace(std::string(name) + ", " + splashState(splash));
  return window;
}

}  // namespace

int runMainBlock(const MainBlockSteps& steps) {
  const Trace trace(steps.trace);

  auto splash = std::make_unique<TForm2>();
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();
  trace("TForm2 shown");
  auto splashAside = std::make_unique<SplashAside>(*splash);

  // The title alone: a display name would be added to every other window's title.
  QCoreApplication::setApplicationName("Brackenloop");

  auto form = std::make_unique<TMainForm>(steps.makePlayer ? steps.makePlayer() : nullptr,
                                          playback::TThreadedTimer::ThreadMode::OwnThread,
                                          steps.options);
  trace("TMainForm, " + splashState(splash.get()));
  if (steps.commandLine) form->setCommandLine(*steps.commandLine);
  form->FormShow();
  if (editor::settings.Maximised)
    form->showMaximized();
  else
    form->show();

  LaterWindows later;
  form->setLaterWindows(&later);
  // The cursor module belongs to the window, which made it with its paint boxes.
  trace(std::string("TDataModule1, ") + splashState(splash.get()));
  later.BatchTrans = create<TBatchTrans>(trace, "TBatchTrans", splash.get(), *form);
  later.SMDIForm = create<TSMDIForm>(trace, "TSMDIForm", splash.get(), *form);

  splashAside.reset();
  splash->hide();
  splash.reset();
  trace("TForm2 freed");

  later.OdForm = create<TOdForm>(trace, "TOdForm", splash.get(), form->player(),
                                 [window = form.get()] { window->Button24Click(); });
  // Not when the main window was closed meanwhile: the program is ending.
  later.OdForm->startUpOpen(form->hasFileArgument(), [window = form.get()] {
    if (window->isVisible()) window->OpenFile();
  });
  later.Form6 = create<TForm6>(trace, "TForm6", splash.get());
  later.SaveForm = create<TSaveForm>(trace, "TSaveForm", splash.get());
  later.preform = create<Tpreform>(trace, "Tpreform", splash.get(), form->samplerComponents());
  later.preform->setTransferWindow(later.SMDIForm.get());
  later.SReqForm = create<TSReqForm>(trace, "TSReqForm", splash.get());

  QCoreApplication::processEvents();
  trace("message loop");
  // A close while the later windows were made has asked for the quit already; a loop
  // started after it would wait for good.
  const int result = steps.runLoop          ? steps.runLoop(*form)
                     : form->isVisible()    ? QApplication::exec()
                                            : 0;

  // The other windows go first; the main window is the last one destroyed.
  form->setLaterWindows(nullptr);
  later = LaterWindows{};
  form.reset();
  trace("TMainForm destroyed");
  return result;
}
