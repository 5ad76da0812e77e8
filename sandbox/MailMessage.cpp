/*
 * Turns the raw bytes of one message file into the text a message list shows. ParseHeaders splits
 * the bytes into unfolded header fields and a raw body. DecodeHeaderValue decodes RFC 2047 encoded
 * words and reads the bytes outside them with a charset guess, FormatMailDate rewrites a Date
 * value, and DecodeBody undoes the transfer encoding and then applies the charset that
 * Content-Type names. Both the header path and the body path use the same base64 and
 * quoted-printable decoders and the same charset guess. No state is kept between calls.
 */
#include "sandbox/MailMessage.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "sandbox/TextCodec.h"

namespace {

// A whole-string comparison of ASCII letters that ignores case; the lengths are compared first.
// The cast to unsigned char keeps bytes above 0x7F out of tolower as negative values.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Strips spaces, tabs, CRs and LFs from both ends; text made only of these becomes empty.
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// ESC counts as non-ASCII so that JIS text, which is 7-bit apart from its escape sequences, is not
// decoded as Latin-1.
bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == 0x1B) return false;
  }
  return true;
}

// Checks only the byte structure: the lead byte sets how many trail bytes follow (110xxxxx one,
// 1110xxxx two, 11110xxx three), and each trail byte must match 10xxxxxx. For example E3 81 82
// gives a trail count of 2; both trail bytes pass, and i moves on by 3.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int trail = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                                   : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (trail < 0) return false;
    for (int k = 1; k <= trail; ++k) {
      // The i + k bound rejects a sequence that is cut off by the end of the text.
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += static_cast<size_t>(trail) + 1;
  }
  return true;
}

// Unencoded header bytes: JIS escapes, else UTF-8 if they are valid UTF-8, else Shift_JIS.
std::wstring DecodeRawHeaderText(const std::string& text) {
  // The order of the checks matters. Pure ASCII is read byte for byte through code page 28591, and
  // the ESC test comes before the UTF-8 test because JIS bytes are all below 0x80 and would pass
  // IsUtf8.
  if (IsAscii(text)) return FromCodePage(28591, text);
  if (text.find('\x1B') != std::string::npos) return DecodeCharset("iso-2022-jp", text);
  if (IsUtf8(text)) return FromUtf8(text);
  return DecodeCharset("shift_jis", text);
}

// Decodes "=?charset?B?...?=" starting at `at`; on success sets `end` past it.
bool DecodeEncodedWord(const std::string& value, size_t at, size_t* end, std::wstring* decoded) {
  // Trace for =?utf-8?B?44GC?= at 0: charsetEnd is 7, position 9 holds the second '?', the form is
  // 'B', textEnd is 14, the charset is utf-8, the text is 44GC, and end becomes 16.
  if (value.compare(at, 2, "=?") != 0) return false;
  const size_t charsetEnd = value.find('?', at + 2);
  // This bound makes sure the form letter and the '?' after it both exist before they are read.
  if (charsetEnd == std::string::npos || charsetEnd + 2 >= value.size()) return false;
  if (value[charsetEnd + 2] != '?') return false;
  const size_t textEnd = value.find("?=", charsetEnd + 3);
  if (textEnd == std::string::npos) return false;
  std::string charset = value.substr(at + 2, charsetEnd - at - 2);
  // With no '*' present, find returns npos and substr keeps the whole name.
  charset = charset.substr(0, charset.find('*'));  // RFC 2231 language suffix
  const char form = static_cast<char>(std::toupper(static_cast<unsigned char>(value[charsetEnd + 1])));
  const std::string text = value.substr(charsetEnd + 3, textEnd - charsetEnd - 3);
  // A candidate with a blank inside its text is rejected, so DecodeHeaderValue keeps its '=' as
  // raw text and tries again one character further on.
  if (text.find_first_of(" \t") != std::string::npos) return false;
  std::string bytes;
  if (form == 'B') bytes = DecodeBase64(text);
  else if (form == 'Q') bytes = DecodeQuotedPrintable(text, true);
  else return false;
  *decoded = DecodeCharset(charset, bytes);
  *end = textEnd + 2;
  return true;
}

// Visits each ';' and takes the parameter name up to the next '=', trimmed and compared without
// regard to case. The value runs to the following ';'; surrounding quotes are removed, so
// text/plain; charset="ISO-2022-JP" gives ISO-2022-JP. The result is empty when there is no
// Content-Type field or the parameter is absent.
std::string ContentTypeParameter(const MessageHeaders& headers, const char* parameter) {
  const std::string* type = headers.Find("Content-Type");
  if (type == nullptr) return std::string();
  size_t at = 0;
  while ((at = type->find(';', at)) != std::string::npos) {
    ++at;
    const size_t equals = type->find('=', at);
    if (equals == std::string::npos) break;
    if (EqualsIgnoringCase(Trim(type->substr(at, equals - at)), parameter)) {
      // When no ';' follows, find returns npos, so the length wraps to a huge value and substr
      // takes the rest of the field.
      std::string value = Trim(type->substr(equals + 1, type->find(';', equals) - equals - 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::string();
}

// Gives 1 to 12 for the English month abbreviations in any case and 0 for anything else;
// FormatMailDate treats 0 as a date it cannot parse.
int MonthNumber(const std::string& name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (EqualsIgnoringCase(name, kMonths[i])) return i + 1;
  }
  return 0;
}

}  // namespace

// A linear search in file order, so when a name repeats the earliest field wins. The pointer
// points into fields and stays valid only while fields is not changed.
const std::string* MessageHeaders::Find(const char* name) const {
  for (const auto& field : fields) {
    if (EqualsIgnoringCase(field.first, name)) return &field.second;
  }
  return nullptr;
}

// Lines are split at LF and a trailing CR is dropped. A line that starts with a blank is appended,
// blank included, to the previous field. A line without a colon is skipped, and so is a
// continuation line that comes before any field. If there is no empty line, the whole message is
// header and the body is empty.
MessageHeaders ParseHeaders(const std::string& message, std::string* body) {
  MessageHeaders headers;
  size_t at = 0;
  while (at < message.size()) {
    size_t lineEnd = message.find('\n', at);
    if (lineEnd == std::string::npos) lineEnd = message.size();
    std::string line = message.substr(at, lineEnd - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // On a last line with no LF, at goes one past the end; the loop then stops and the body is
    // empty.
    at = lineEnd + 1;
    if (line.empty()) break;  // the blank line before the body
    if ((line[0] == ' ' || line[0] == '\t') && !headers.fields.empty()) {
      headers.fields.back().second += line;  // a folded continuation
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    headers.fields.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  if (body != nullptr) *body = at < message.size() ? message.substr(at) : std::string();
  return headers;
}

// Raw text is collected in pending and decoded in one piece, so a multibyte sequence is never
// split between calls. For example, in Re: =?a?B?x?= =?a?B?y?= the text Re: is kept, but the
// single blank between the two encoded words is dropped.
std::wstring DecodeHeaderValue(const std::string& value) {
  std::wstring out;
  std::string pending;  // raw text since the last encoded word
  bool lastWasEncoded = false;
  size_t at = 0;
  while (at < value.size()) {
    size_t end = 0;
    std::wstring decoded;
    if (DecodeEncodedWord(value, at, &end, &decoded)) {
      // Whitespace between two encoded words is not part of the text.
      if (!(lastWasEncoded && Trim(pending).empty())) out += DecodeRawHeaderText(pending);
      pending.clear();
      out += decoded;
      lastWasEncoded = true;
      at = end;
    } else {
      // This collects every character that does not start a valid encoded word, including the '='
      // of a rejected one.
      pending += value[at++];
    }
  }
  out += DecodeRawHeaderText(pending);
  return out;
}

// The last '<' marks the address. When nothing comes before it (open is 0) or the name trims to
// nothing, the whole text is returned. Trailing blanks and one pair of surrounding double quotes
// are removed from the name.
std::wstring SenderDisplayName(const std::wstring& from) {
  const size_t open = from.rfind(L'<');
  if (open == std::wstring::npos || open == 0) return from;
  std::wstring name = from.substr(0, open);
  while (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) name.pop_back();
  if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') {
    name = name.substr(1, name.size() - 2);
  }
  return name.empty() ? from : name;
}

std::wstring FormatMailDate(const std::string& date) {
  // A leading weekday up to the comma is dropped. sscanf must fill day, month, year, hour and
  // minute; seconds and the zone are never read, so the time stays as it was written. A date that
  // fails is decoded from its untrimmed bytes.
  std::string text = Trim(date);
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text = Trim(text.substr(comma + 1));
  int day = 0, year = 0, hour = 0, minute = 0;
  // %3s reads at most three letters, so four chars hold them and the terminator.
  char month[4] = {};
  if (std::sscanf(text.c_str(), "%d %3s %d %d:%d", &day, month, &year, &hour, &minute) != 5 ||
      MonthNumber(month) == 0) {
    return DecodeRawHeaderText(date);
  }
  wchar_t formatted[32];
  std::swprintf(formatted, 32, L"%04d/%02d/%02d %02d:%02d", year, MonthNumber(month), day, hour,
                minute);
  return formatted;
}

// The encoding name is trimmed and compared without regard to case. Any other value, or no field
// at all, leaves the bytes as they are. With no charset parameter the body gets the same guess as
// raw header bytes.
std::wstring DecodeBody(const MessageHeaders& headers, const std::string& body) {
  const std::string* encoding = headers.Find("Content-Transfer-Encoding");
  std::string bytes = body;
  if (encoding != nullptr && EqualsIgnoringCase(Trim(*encoding), "base64")) {
    bytes = DecodeBase64(body);
  } else if (encoding != nullptr && EqualsIgnoringCase(Trim(*encoding), "quoted-printable")) {
    bytes = DecodeQuotedPrintable(body, false);
  }
  const std::string charset = ContentTypeParameter(headers, "charset");
  return charset.empty() ? DecodeRawHeaderText(bytes) : DecodeCharset(charset, bytes);
}

// Each alphabet symbol adds 6 bits, and once 8 or more are pending the top 8 of them become a
// byte. For TWE=: T gives 6 bits; W makes 12 and emits 77; E makes 10 and emits 97; the '=' is
// skipped and the 2 leftover bits are dropped. Older bits shifted out of buffer are never read
// again.
std::string DecodeBase64(const std::string& text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else continue;  // padding, line breaks
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// Q-form words map '_' to a space; bodies keep '_' as it is. An '=' followed by two hex digits
// becomes that byte, so =41 gives 0x41. An '=' followed by anything else is kept literally.
std::string DecodeQuotedPrintable(const std::string& text, bool underscoreIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_' && underscoreIsSpace) {
      out += ' ';
    } else if (c == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
      // A soft line break is removed by skipping the CR and LF, or the single LF, that follows the
      // '='.
      i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;  // soft break
    } else if (c == '=' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}
