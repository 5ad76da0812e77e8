#pragma once
#include <exception>
#include <string>

// The client's edges: window, dialog and timer procedures, its message loop, the ZVA_ functions
// and its calls into plug-ins. No C++ exception may cross one: Windows and a plug-in's own
// runtime cannot unwind our frames, so the process would end. Guarded runs the work; an
// exception is told to the transcript and the status bar, and the client goes on.

// Shows what was caught to the user; the client window sets it to its status bar.
using CaughtNotice = void (*)(const std::wstring& text);
void SetCaughtNotice(CaughtNotice notice);

// `what` may be null (an exception that is no std::exception).
void ReportCaught(const wchar_t* where, const char* what) noexcept;

// `fallback` is returned when an exception left `work`.
template <typename Result, typename Work>
Result Guarded(const wchar_t* where, Result fallback, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& caught) {
    ReportCaught(where, caught.what());
  } catch (...) {
    ReportCaught(where, nullptr);
  }
  return fallback;
}

// False when an exception left `work`.
template <typename Work>
bool Guarded(const wchar_t* where, Work&& work) noexcept {
  return Guarded(where, false, [&work] {
    work();
    return true;
  });
}
