/*
 * Converts text between UTF-16 and byte encodings through the Windows code-page calls, and decodes
 * MIME charset names into UTF-16. Each conversion asks for the needed size first, then fills a
 * buffer of exactly that size, and any failure gives an empty result. ISO-2022-JP is first
 * rewritten as Shift_JIS bytes so it can be decoded with code page 932. WindowsPath turns a path
 * starting with '/' into one on drive Z:.
 */
#include "sandbox/TextCodec.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

std::wstring FromCodePage(unsigned codePage, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  // The call with a null buffer only measures; a result of zero or less means the bytes could not
  // be converted, and an empty string comes back.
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

bool FitsAnsi(const std::wstring& text) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  // With a null buffer nothing is written, but usedDefault is still set when any character has no
  // mapping; WC_NO_BEST_FIT_CHARS makes look-alike substitutes count as not fitting.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      nullptr, 0, nullptr, &usedDefault);
  return !usedDefault;
}

std::string Iso2022JpToShiftJis(const std::string& jis) {
  enum class Mode { kRoman, kKanji, kKana } mode = Mode::kRoman;
  std::string out;
  for (size_t i = 0; i < jis.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(jis[i]);
    // An escape needs two bytes after it; an unknown one becomes '?' and its two bytes are
    // skipped.
    if (c == 0x1B && i + 2 < jis.size()) {
      const std::string escape = jis.substr(i + 1, 2);
      if (escape == "$B" || escape == "$@") mode = Mode::kKanji;
      else if (escape == "(B" || escape == "(J") mode = Mode::kRoman;
      else if (escape == "(I") mode = Mode::kKana;
      else out += '?';
      i += 2;
    } else if (c == '\r' || c == '\n') {
      out += static_cast<char>(c);
      mode = Mode::kRoman;  // every line starts in ASCII
    } else if (mode == Mode::kKanji && i + 1 < jis.size()) {
      const int j1 = c, j2 = static_cast<unsigned char>(jis[++i]);
      // Example: JIS bytes 0x30 0x21 give s1 = (0x31 >> 1) + 0x70 = 0x88, and since 0x30 is even,
      // s2 = 0x21 + 0x7E = 0x9F.
      const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
      out += static_cast<char>(s1);
      out += static_cast<char>(s2);
    } else if (mode == Mode::kKana && c >= 0x21 && c <= 0x5F) {
      out += static_cast<char>(c + 0x80);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::wstring DecodeCharset(const std::string& charset, const std::string& bytes) {
  std::string name = charset;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "iso-2022-jp") return FromCodePage(932, Iso2022JpToShiftJis(bytes));
  if (name == "utf-8" || name == "utf8") return FromCodePage(CP_UTF8, bytes);
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis" || name == "x-sjis" ||
      name == "cp932" || name == "windows-31j" || name == "ms932") {
    return FromCodePage(932, bytes);
  }
  if (name == "euc-jp") return FromCodePage(20932, bytes);
  // Any other name, or no name at all, falls back to code page 28591.
  return FromCodePage(28591, bytes);
}

std::wstring WindowsPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  // For example, "/home/a" becomes "Z:\home\a".
  std::wstring windows = L"Z:" + path;
  std::replace(windows.begin(), windows.end(), L'/', L'\\');
  return windows;
}
