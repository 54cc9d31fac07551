#pragma once
// The windows the main block makes after the main window. They are top-level windows
// without the main window as parent, so Busy does not disable them.

#include <QDialog>
#include <QObject>
#include <QWidget>

#include <memory>

#include "analysis/forms/EasyOpenDialog.h"
#include "export/forms/Unit6.h"
#include "export/forms/savedform.h"
#include "transfer/forms/SMIDIrec.h"
#include "transfer/forms/backscsi.h"
#include "transfer/forms/pform.h"
#include "transfer/forms/transferform.h"

// The auto-created windows after the main window, as the main block makes them.
class LaterWindows {
 public:
  std::unique_ptr<TBatchTrans> BatchTrans;
  std::unique_ptr<TSMDIForm> SMDIForm;
  std::unique_ptr<TOdForm> OdForm;
  std::unique_ptr<TForm6> Form6;
  std::unique_ptr<TSaveForm> SaveForm;
  std::unique_ptr<Tpreform> preform;
  std::unique_ptr<TSReqForm> SReqForm;

  QWidget* profileManager() const { return preform.get(); }
  QWidget* samplerTransfer() const { return SMDIForm.get(); }
  QWidget* batchTransfer() const { return BatchTrans.get(); }

  static void showModal(QWidget* window);
};
