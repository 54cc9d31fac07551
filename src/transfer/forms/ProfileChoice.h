#pragma once
// The profile list both transfer windows share: filled from the store with the last
// profile chosen, a choice made the active driver with the main window's ports, and the
// checks before an exchange may start.

#include <cstdint>

class QComboBox;
class TMainForm;

class ProfileChoice {
 public:
  // Both stay owned by the caller and outlive this.
  ProfileChoice(TMainForm& mainWindow, QComboBox& list) : main_(mainWindow), list_(list) {}

  // FillProfileList, then the profile chosen last when the list has it.
  void refill();
  // The list's profile read into CurrentProfile, its devices checked, its type's driver
  // made ActiveDriver. False when nothing was selected.
  bool select();
  // The devices the selected profile names are there.
  bool devicesValid() const { return devicesValid_; }
  // CheckTransferReady: a profile, the SCSI layer when the type needs it, its devices;
  // otherwise the box and false.
  bool ready() const;
  // A Sample Dump number is 14 bits: one the protocol cannot carry would overwrite
  // another slot, so it is refused with the box before anything is sent.
  bool numbersFit(int32_t first, int32_t count) const;

 private:
  TMainForm& main_;
  QComboBox& list_;
  bool devicesValid_ = false;
};
