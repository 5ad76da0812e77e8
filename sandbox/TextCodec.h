#pragma once
#include <string>

// Conversions between the texts the sandbox meets: UTF-16 inside, host texts in the system ANSI
// code page (932 here), UTF-8 in scripts and the transcript, and the charsets of mail headers.
std::wstring FromCodePage(unsigned codePage, const std::string& bytes);
std::string ToCodePage(unsigned codePage, const std::wstring& text);

std::wstring FromAnsi(const std::string& ansi);
std::string ToAnsi(const std::wstring& text);
// False when `text` has a character the ANSI code page cannot hold: such a name cannot be a
// host identifier.
bool FitsAnsi(const std::wstring& text);

std::wstring FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::wstring& text);

// ISO-2022-JP (JIS X 0201 Roman and kana, JIS X 0208) rewritten as Shift_JIS bytes, which code
// page 932 then reads: JIS X 0208 and Shift_JIS are two layouts of the same table.
std::string Iso2022JpToShiftJis(const std::string& jis);

// Text in a mail charset (as named in a header or an encoded word) as UTF-16. Unknown charsets
// are read as ISO-8859-1, so that no byte is lost from view.
std::wstring DecodeCharset(const std::string& charset, const std::string& bytes);

// A path as given on the command line or in a script: one that starts with "/" is a Unix path,
// reached through Wine's drive Z:; any other is a Windows path already.
std::wstring WindowsPath(const std::wstring& path);
