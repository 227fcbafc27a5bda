#pragma once

#include <functional>

namespace AppMessaging {

// Runs the job on a later turn of the application's event loop (the main thread), never inside
// the caller. Needs a QCoreApplication.
void postToMainThread(std::function<void()> job);

// True on the thread of the QCoreApplication (and when there is none yet).
bool isMainThread();

} // namespace AppMessaging
