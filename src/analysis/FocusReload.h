#pragma once
// Watching the open file while the program is in the background: its date is taken
// when the application loses focus, and a change found when focus returns is offered
// as a reload, when the player's device was open at deactivation.

namespace analysis {

// The player's device was open when the application lost focus.
extern bool DeviceWasOpen;

// The application's deactivation: remember the file date, release the device.
void AppDeActivate();
// The application's activation: the reload offer, then the device again. While Busy,
// or while another question of the load is open, nothing is asked until that ends.
void AppActivate();
// The window's ClearBusy calls this (and the load's boxes when they close): a check put
// off gets its turn soon after, on the main thread, once Busy is really clear.
void BusyCleared();

// Forgets a put-off check and a question in progress (a new window, a test).
void ResetFocusReload();

}  // namespace analysis
