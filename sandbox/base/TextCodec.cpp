/*
 * Converts between UTF-16 and byte texts with MultiByteToWideChar and WideCharToMultiByte. Each
 * conversion first asks for the size, then fills a buffer of exactly that size; empty input and a
 * failed size query both give an empty result.
 */
#include "sandbox/base/TextCodec.h"

#include <windows.h>

#include <algorithm>

std::wstring FromCodePage(unsigned codePage, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, &text[0], units);
  return text;
}

std::string ToCodePage(unsigned codePage, const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr,
                                        nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, &out[0], bytes, nullptr, nullptr);
  return out;
}

std::wstring FromAnsi(const std::string& ansi) { return FromCodePage(CP_ACP, ansi); }
std::string ToAnsi(const std::wstring& text) { return ToCodePage(CP_ACP, text); }
std::wstring FromUtf8(const std::string& utf8) { return FromCodePage(CP_UTF8, utf8); }
std::string ToUtf8(const std::wstring& text) { return ToCodePage(CP_UTF8, text); }

// WC_NO_BEST_FIT_CHARS keeps lookalike substitutes out, so any character without an exact
// counterpart sets usedDefault; only the count is asked for, and nothing is written.
bool FitsAnsi(const std::wstring& text) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      nullptr, 0, nullptr, &usedDefault);
  return !usedDefault;
}

std::wstring WindowsPath(const std::wstring& path) {
  // Example: "/home/a/b.txt" becomes "Z:\home\a\b.txt", while "C:/x" stays as it is.
  if (path.empty() || path[0] != L'/') return path;
  std::wstring windows = L"Z:" + path;
  std::replace(windows.begin(), windows.end(), L'/', L'\\');
  return windows;
}
