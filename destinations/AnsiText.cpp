/*
 * Converts between UTF-16 and the system ANSI code page, using one call to size the output and a
 * second to fill it. Empty input gives an empty result, and so does a sizing call that returns
 * zero or less.
 */
#include "destinations/AnsiText.h"

#include <windows.h>

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int units = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), units, &result[0], bytes, nullptr, nullptr);
  return result;
}

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int bytes = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, &result[0], units);
  return result;
}
