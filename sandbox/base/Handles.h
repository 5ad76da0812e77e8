#pragma once
#include <windows.h>

// Owners of the Windows handles the sandbox holds: one move-only type per kind, each closing its
// handle the one way that kind is closed, so that no path forgets one or closes one twice.
template <typename Kind>
class UniqueHandleOf {
 public:
  using Handle = typename Kind::Handle;

  UniqueHandleOf() = default;
  explicit UniqueHandleOf(Handle handle) : handle_(handle) {}
  ~UniqueHandleOf() { reset(); }
  UniqueHandleOf(UniqueHandleOf&& other) noexcept : handle_(other.release()) {}
  UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandleOf(const UniqueHandleOf&) = delete;
  UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Kind::Empty(); }
  Handle release() {
    const Handle handle = handle_;
    handle_ = Kind::Empty();
    return handle;
  }
  void reset(Handle handle = Kind::Empty()) {
    if (handle_ != Kind::Empty()) Kind::Close(handle_);
    handle_ = handle;
  }
  // For a function that hands the handle back through a pointer.
  Handle* Put() {
    reset();
    return &handle_;
  }

 private:
  Handle handle_ = Kind::Empty();
};

// Kernel objects that are null when absent: threads, events, processes.
struct KernelObjectKind {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
using UniqueHandle = UniqueHandleOf<KernelObjectKind>;

// CreateFile says "none" with INVALID_HANDLE_VALUE, not with null.
struct FileKind {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
using UniqueFile = UniqueHandleOf<FileKind>;

struct FindKind {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindClose(handle); }
};
using UniqueFind = UniqueHandleOf<FindKind>;

struct RegistryKeyKind {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { RegCloseKey(handle); }
};
using UniqueKey = UniqueHandleOf<RegistryKeyKind>;

struct ModuleKind {
  using Handle = HMODULE;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { FreeLibrary(handle); }
};
using UniqueModule = UniqueHandleOf<ModuleKind>;

struct MenuKind {
  using Handle = HMENU;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { DestroyMenu(handle); }
};
using UniqueMenu = UniqueHandleOf<MenuKind>;

// Fonts, bitmaps, brushes: every GDI object goes with DeleteObject.
template <typename GdiHandle>
struct GdiObjectKind {
  using Handle = GdiHandle;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { DeleteObject(handle); }
};
using UniqueFont = UniqueHandleOf<GdiObjectKind<HFONT>>;
using UniqueBitmap = UniqueHandleOf<GdiObjectKind<HBITMAP>>;

// A device context of our own making (CreateCompatibleDC), not one borrowed from a window.
struct MemoryDcKind {
  using Handle = HDC;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { DeleteDC(handle); }
};
using UniqueMemoryDc = UniqueHandleOf<MemoryDcKind>;

// Memory the system allocated for us with LocalAlloc (CommandLineToArgvW's array).
template <typename Pointer>
struct LocalMemoryKind {
  using Handle = Pointer;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { LocalFree(handle); }
};
template <typename Pointer>
using UniqueLocal = UniqueHandleOf<LocalMemoryKind<Pointer>>;

// A window's device context goes back to that window, so it cannot be one handle alone.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context, put back out when the scope ends.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
