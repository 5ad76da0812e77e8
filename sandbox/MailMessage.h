#pragma once
#include <string>
#include <utility>
#include <vector>

// One message file read for showing: the header fields a list shows, decoded, and its text.
// A message's file name is its identity; everything here comes from its bytes.
struct MessageHeaders {
  std::vector<std::pair<std::string, std::string>> fields;  // unfolded, in file order
  const std::string* Find(const char* name) const;          // first field of that name, any case
};

// Splits a message into its unfolded header fields and its raw body.
MessageHeaders ParseHeaders(const std::string& message, std::string* body);

// A header value with its RFC 2047 encoded words (B and Q forms) decoded. Raw ISO-2022-JP
// escapes, UTF-8 and Shift_JIS bytes outside encoded words are read as such, as real mail has them.
std::wstring DecodeHeaderValue(const std::string& value);

// "山田 花子 <hanako@example.jp>" -> "山田 花子"; a bare address stays as it is.
std::wstring SenderDisplayName(const std::wstring& from);

// "Mon, 02 Nov 2026 09:15:00 +0900" -> "2026/11/02 09:15", in the zone the date was written in.
// A date that does not parse is shown as it stands.
std::wstring FormatMailDate(const std::string& date);

// The body as text: transfer encoding (base64, quoted-printable, 7/8bit) undone, then read in the
// charset that Content-Type names.
std::wstring DecodeBody(const MessageHeaders& headers, const std::string& body);

std::string DecodeBase64(const std::string& text);
// `underscoreIsSpace` for the Q form of encoded words.
std::string DecodeQuotedPrintable(const std::string& text, bool underscoreIsSpace);
