#pragma once
#include <string>

// The charsets mail is written in. Plain C++: the one conversion that needs the system,
// FromCodePage, is declared in TextCodec.h and is the seam a native build replaces.

// ISO-2022-JP (JIS X 0201 Roman and kana, JIS X 0208) rewritten as Shift_JIS bytes, which code
// page 932 then reads: JIS X 0208 and Shift_JIS are two layouts of the same table.
std::string Iso2022JpToShiftJis(const std::string& jis);

// Whether DecodeCharset reads this charset as itself rather than as a stand-in.
bool IsKnownCharset(const std::string& charset);

// Text in a mail charset (as named in a header or an encoded word) as UTF-16. Unknown charsets
// are read as ISO-8859-1, so that no byte is lost from view.
std::wstring DecodeCharset(const std::string& charset, const std::string& bytes);
