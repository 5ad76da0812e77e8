#pragma once
#include <string>

// Saves the whole screen as a PNG, as this process sees it: what GetDC(NULL) shows, popup menus
// and message boxes included. Windows of this thread are painted first. Returns an empty text on
// success, else what went wrong.
std::wstring CaptureScreenToPng(const std::wstring& path, int* width, int* height);
