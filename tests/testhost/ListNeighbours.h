#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/testhost/HostSettingsKey.h"

// What the DLL's test programs share about the message list: the archive destination they
// store, what an Alt+double-click then calls, and another add-on's procedure put on the list
// after ours and never taken out.

// L"Box\保管" as REG_SZ: 保 is U+4FDD, 管 is U+7BA1.
inline const RawValue kStoredBoxArchive = {
    REG_SZ, {0x42, 0x00, 0x6F, 0x00, 0x78, 0x00, 0x5C, 0x00, 0xDD, 0x4F, 0xA1, 0x7B, 0x00, 0x00}};

inline const std::vector<std::string> kArchivedThenHandedOn = {
    "ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()", "ZVA_MoveSelectedMessages(\"Box\\保管\", 0)",
    "message list: WM_LBUTTONDBLCLK"};

// The procedure the later one found on the list, which it hands every message to.
inline WNDPROC procedureBelowLater = nullptr;

inline LRESULT CALLBACK LaterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(procedureBelowLater, window, message, wParam, lParam);
}
