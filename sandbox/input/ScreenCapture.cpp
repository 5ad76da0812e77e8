/*
 * Captures the screen to a PNG. It repaints this thread's windows, waits briefly for the display
 * to catch up, copies the screen into a compatible bitmap and hands that to GDI+ for saving. GDI+
 * is started for each save and shut down afterwards, with the image disposed first.
 */
#include "sandbox/input/ScreenCapture.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "sandbox/base/Handles.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

BOOL CALLBACK PaintNow(HWND window, LPARAM) {
  if (IsWindowVisible(window)) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return TRUE;
}

// GDI+ objects are no Windows handles, and only the capture uses them: their owners live here.
class GdiplusSession {
 public:
  GdiplusSession() {
    GdiplusStartupInput input;
    // ok_ records whether startup succeeded, so that shutdown runs only for a session that
    // started.
    ok_ = GdiplusStartup(&token_, &input, nullptr) == Ok;
  }
  ~GdiplusSession() {
    if (ok_) GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

struct GdiplusImageKind {
  using Handle = GpImage*;
  static Handle Empty() { return nullptr; }
  static void Close(Handle image) { GdipDisposeImage(image); }
};
using UniqueGdiplusImage = UniqueHandleOf<GdiplusImageKind>;

std::wstring SavePng(HBITMAP bitmap, const std::wstring& path) {
  // Declared before the image so that it is destroyed after it: the image is disposed while GDI+
  // is still running.
  GdiplusSession session;
  if (!session.ok()) return L"GDI+ did not start";
  GpBitmap* made = nullptr;
  if (GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &made) != Ok) return L"GDI+ took no bitmap";
  const UniqueGdiplusImage image(made);
  const GpStatus saved = GdipSaveImageToFile(image.get(), path.c_str(), &kPngEncoder, nullptr);
  // An empty text means the file was saved; a failed status is put into the message by its number.
  return saved == Ok ? std::wstring() : L"GDI+ could not write the file (status " + std::to_wstring(saved) + L")";
}

}  // namespace

std::wstring CaptureScreenToPng(const std::wstring& path, int* width, int* height) {
  EnumThreadWindows(GetCurrentThreadId(), PaintNow, 0);
  GdiFlush();
  // An X server shows a repaint a little later; copying at once caught boxes half drawn.
  for (int i = 0; i < 4; ++i) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_PAINT);
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
  // A DC for the null window covers the whole screen.
  const WindowDc screen(nullptr);
  if (screen.get() == nullptr) return L"no screen device context";
  const UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  const UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), *width, *height));
  BOOL copied = FALSE;
  {
    // The inner scope selects the previous object back in before GDI+ reads this bitmap from its
    // handle.
    const Selection drawnInto(memory.get(), bitmap.get());
    copied = BitBlt(memory.get(), 0, 0, *width, *height, screen.get(), 0, 0, SRCCOPY);
  }
  return copied ? SavePng(bitmap.get(), path) : L"BitBlt from the screen failed";
}
