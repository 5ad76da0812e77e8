/*
 * Writes the transcript's lines to a file or to standard output under one critical section, so the
 * watchdog thread and the client's thread never interleave lines or race a switch of destination.
 * Log constructs the single Transcript on its first call.
 */
#include "sandbox/base/Transcript.h"

#include <utility>

#include "sandbox/base/TextCodec.h"

namespace {

// Holds the transcript's lock for one scope: the watchdog thread may write while the client's
// thread writes or switches where the lines go.
class HeldLock {
 public:
  explicit HeldLock(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~HeldLock() { LeaveCriticalSection(&lock_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

Transcript& Log() {
  static Transcript transcript;
  return transcript;
}

Transcript::Transcript() { InitializeCriticalSection(&lock_); }

Transcript::~Transcript() { DeleteCriticalSection(&lock_); }

bool Transcript::OpenFile(const std::wstring& path) {
  // The file is made before the lock is taken, so a slow or failed create holds no writer up; a
  // previous file held in file_ is closed when it is replaced.
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const HeldLock held(lock_);
  file_ = std::move(file);
  out_ = file_.get();
  console_ = false;
  return true;
}

void Transcript::UseStandardOutput() {
  const HeldLock held(lock_);
  out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Only a real console accepts GetConsoleMode; a redirected handle fails it and is given UTF-8
  // bytes.
  console_ = out_ != nullptr && out_ != INVALID_HANDLE_VALUE && GetConsoleMode(out_, &mode);
}

void Transcript::Line(const std::wstring& text) { Write(text + L"\n"); }

void Transcript::Write(const std::wstring& text) {
  const HeldLock held(lock_);
  if (out_ != nullptr && out_ != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (console_) {
      WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
      const std::string bytes = ToUtf8(text);
      WriteFile(out_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
  }
}
