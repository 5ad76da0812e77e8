#pragma once
#include <string>
#include <utility>
#include <vector>

// One message file read for showing: the header fields a list shows, decoded, and its text.
// A message's file name is its identity; everything here comes from its bytes, which may be
// anything: cut short, binary, or without headers. Plain C++, no Windows header.
//
// No text that comes out of here holds a control character: each one (C0, DEL, C1; NUL among
// them) is shown as U+FFFD, the replacement character, the sign also of bytes that form no
// character of their charset. One-line texts (header values, list cells) show tabs and line
// breaks as spaces; the body keeps its tabs and line breaks.
constexpr wchar_t kReplacementCharacter = L'\xFFFD';

// What counts as a control character, for the decoding and for the scripts' checks of what it
// shows; the tests and the fuzzer check against a rule of their own.
inline bool IsControlCharacter(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// Tab, CR and LF: the controls that text of many lines keeps.
inline bool IsTabOrLineBreak(wchar_t c) { return c == L'\t' || c == L'\r' || c == L'\n'; }

struct MessageHeaders {
  std::vector<std::pair<std::string, std::string>> fields;  // unfolded, in file order
  const std::string* Find(const char* name) const;          // first field of that name, any case
};

// Splits a message into its unfolded header fields and its raw body. The header ends at the blank
// line, or at the first line that is no header field ("Name: value"), which begins the body; a
// file without headers is all body.
MessageHeaders ParseHeaders(const std::string& message, std::string* body);

// A header value with its RFC 2047 encoded words (B and Q forms) decoded. Raw ISO-2022-JP
// escapes, UTF-8 and Shift_JIS bytes outside encoded words are read as such, as real mail has them.
std::wstring DecodeHeaderValue(const std::string& value);

// "山田 花子 <hanako@example.jp>" -> "山田 花子"; a bare address stays as it is.
std::wstring SenderDisplayName(const std::wstring& from);

// "Mon, 02 Nov 2026 09:15:00 +0900" -> "2026/11/02 09:15", in the zone the date was written in.
// A field that ReadMailDate does not take for a date is shown as it stands, and sorts undated.
std::wstring FormatMailDate(const std::string& date);
// A header value as it stands, in one line: its raw bytes read in their likely charset, no
// encoded word decoded.
std::wstring ValueAsWritten(const std::string& value);

// The body as text: transfer encoding (base64, quoted-printable, 7/8bit) undone, then read in the
// charset that Content-Type names.
std::wstring DecodeBody(const MessageHeaders& headers, const std::string& body);

// What the message list shows in its three columns. The subject is never empty: a message
// without one shows "(件名なし)". The sender is the display name, or the address when there is
// none or it cannot be decoded (an unknown charset, bytes of no character, a control
// character); empty only when the message names no sender.
std::wstring ListedSubject(const MessageHeaders& headers);
std::wstring ListedSender(const MessageHeaders& headers);
std::wstring ListedDate(const MessageHeaders& headers);

// What the preview pane shows: the From, To, Subject and Date lines that the message has, a blank
// line, and the body, every line break as CR LF (as an edit control wants them). A line longer
// than kLongestPreviewLine characters is shown in pieces of that length: an edit control wraps a
// line in time that grows with the square of its length (a line of 128 KB takes seconds).
constexpr size_t kLongestPreviewLine = 1000;
std::wstring PreviewText(const MessageHeaders& headers, const std::string& body);

std::string DecodeBase64(const std::string& text);
// `underscoreIsSpace` for the Q form of encoded words.
std::string DecodeQuotedPrintable(const std::string& text, bool underscoreIsSpace);
