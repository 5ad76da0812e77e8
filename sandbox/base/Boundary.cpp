#include "sandbox/base/Boundary.h"

#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"

namespace {

CaughtNotice caughtNotice = nullptr;

}  // namespace

void SetCaughtNotice(CaughtNotice notice) { caughtNotice = notice; }

void ReportCaught(const wchar_t* where, const char* what) noexcept {
  try {
    const std::wstring problem = what != nullptr ? FromAnsi(what) : std::wstring(L"an unknown exception");
    Log().Line(L"  caught in " + std::wstring(where) + L": " + problem + L"; the client goes on");
    if (caughtNotice != nullptr) caughtNotice(L"内部エラー (" + std::wstring(where) + L"): " + problem);
  } catch (...) {
    // Out of memory while telling it: the client goes on all the same.
  }
}
