#pragma once
// "Call this on the main thread": the one way work threads reach the windows. The
// application installs how the event loop is woken; everything queued here runs on the
// main thread in order.

#include <chrono>
#include <functional>

namespace platform::mainloop {

// Called once on the main thread; wake() must make the event loop call runPending() soon.
void install(std::function<void()> wake);
bool isMainThread();

// Queues fn for the main thread and returns at once.
void post(std::function<void()> fn);
// Runs fn on the main thread and waits for it (directly when already there). An exception
// thrown by fn reaches the caller.
void invokeAndWait(const std::function<void()>& fn);

// Main thread: runs everything queued so far; true when anything ran. A queued call that
// throws is reported on stderr; it never leaves the event loop. Elsewhere it runs nothing.
bool runPending();
// Main thread: runs queued calls until done() holds (another thread only waits). done()
// is checked before each call and whenever something is posted or notify() is called,
// so whoever changes its state from another thread must call notify() afterwards.
void serveUntil(const std::function<bool()>& done);
// Main thread: sleeps until something is posted, notify() is called or the time is up.
void waitForPosted(std::chrono::milliseconds timeout);
// Wakes serveUntil and waitForPosted, e.g. when a thread they wait for has ended.
void notify();

}  // namespace platform::mainloop
