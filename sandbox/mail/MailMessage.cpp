#include "sandbox/mail/MailMessage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "sandbox/mail/MailCharset.h"
#include "sandbox/mail/MailDate.h"

namespace {

constexpr size_t npos = std::string::npos;
constexpr wchar_t kNoSubject[] = L"(件名なし)";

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

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// One line for a list cell or a header line.
std::wstring VisibleLine(const std::wstring& text) {
  std::wstring line(text);
  for (wchar_t& c : line) {
    if (IsTabOrLineBreak(c)) c = L' ';
    else if (IsControlCharacter(c)) c = kReplacementCharacter;
  }
  return line;
}

// Text of many lines: tabs and line breaks stay.
std::wstring VisibleText(const std::wstring& text) {
  std::wstring visible(text);
  for (wchar_t& c : visible) {
    if (IsControlCharacter(c) && !IsTabOrLineBreak(c)) c = kReplacementCharacter;
  }
  return visible;
}

// CR LF, a lone CR and a lone LF each become CR LF.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      out += L"\r\n";
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Lines longer than kLongestPreviewLine, cut into pieces of that length; never inside a
// surrogate pair.
std::wstring WithShortLines(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / kLongestPreviewLine * 2);
  size_t lineLength = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool startsPair = c >= 0xD800 && c <= 0xDBFF;
    if (c == L'\n') {
      lineLength = 0;
    } else if (lineLength + (startsPair ? 2 : 1) > kLongestPreviewLine && c != L'\r') {
      out += L"\r\n";
      lineLength = 0;
    }
    out += c;
    if (c != L'\n' && c != L'\r') ++lineLength;
  }
  return out;
}

bool IsBlank(const std::wstring& text) {
  return text.find_first_not_of(L" \x3000") == std::wstring::npos;
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == 0x1B) return false;
  }
  return true;
}

// Valid UTF-8 up to its end; a sequence cut off by the end counts as valid, since the list reads
// only the first part of a message.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int trail = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                                   : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (trail < 0) return false;
    for (int k = 1; k <= trail; ++k) {
      if (i + k >= text.size()) return true;
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += static_cast<size_t>(trail) + 1;
  }
  return true;
}

// Unencoded bytes: JIS escapes, else UTF-8 if they are valid UTF-8, else Shift_JIS.
std::wstring DecodeRawText(const std::string& text) {
  if (IsAscii(text)) return DecodeCharset("us-ascii", text);
  if (text.find('\x1B') != npos) return DecodeCharset("iso-2022-jp", text);
  if (IsUtf8(text)) return DecodeCharset("utf-8", text);
  return DecodeCharset("shift_jis", text);
}

size_t FindBlank(const std::string& text, size_t from) {
  const auto blank = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                  IsBlankByte);
  return static_cast<size_t>(blank - text.begin());
}

size_t FindByteBefore(const std::string& text, char byte, size_t from, size_t limit) {
  for (size_t i = from; i < limit; ++i) {
    if (text[i] == byte) return i;
  }
  return npos;
}

size_t FindWordEndBefore(const std::string& text, size_t from, size_t limit) {
  for (size_t i = from; i + 1 < limit; ++i) {
    if (text[i] == '?' && text[i + 1] == '=') return i;
  }
  return npos;
}

struct EncodedWord {
  std::string charset;
  std::string bytes;  // the text with its B or Q form undone
  size_t end = 0;     // just past its "?="
};

// Reads "=?charset?B?text?=" at `at`, within `runEnd`, the end of the run of non-blank bytes it
// starts (an encoded word holds no blank). Once no "?=" follows a position in the run, none
// follows any later one: `noEndFrom` remembers that, so that a long line of false starts costs
// one pass and not one per start.
bool ReadEncodedWord(const std::string& value, size_t at, size_t runEnd, size_t* noEndFrom,
                     EncodedWord* word) {
  const size_t charsetEnd = FindByteBefore(value, '?', at + 2, runEnd);
  if (charsetEnd == npos || charsetEnd + 3 > runEnd || value[charsetEnd + 2] != '?') return false;
  const char form = static_cast<char>(std::toupper(static_cast<unsigned char>(value[charsetEnd + 1])));
  if (form != 'B' && form != 'Q') return false;
  const size_t textBegin = charsetEnd + 3;
  if (textBegin >= *noEndFrom) return false;
  const size_t textEnd = FindWordEndBefore(value, textBegin, runEnd);
  if (textEnd == npos) {
    *noEndFrom = textBegin;
    return false;
  }
  const std::string charset = value.substr(at + 2, charsetEnd - at - 2);
  word->charset = charset.substr(0, charset.find('*'));  // RFC 2231 language suffix
  const std::string text = value.substr(textBegin, textEnd - textBegin);
  word->bytes = form == 'B' ? DecodeBase64(text) : DecodeQuotedPrintable(text, true);
  word->end = textEnd + 2;
  return true;
}

struct DecodedHeader {
  std::wstring text;     // one line, no control character
  bool faithful = true;  // every part read in a charset we know, no byte without a character
};

DecodedHeader DecodeHeader(const std::string& value) {
  DecodedHeader decoded;
  std::wstring out;
  std::string pending;  // raw text since the last encoded word
  bool lastWasEncoded = false;
  size_t runEnd = 0;
  size_t noEndFrom = npos;
  size_t at = 0;
  while (at < value.size()) {
    if (value.compare(at, 2, "=?") == 0) {
      if (at >= runEnd) {
        runEnd = FindBlank(value, at);
        noEndFrom = npos;
      }
      EncodedWord word;
      if (ReadEncodedWord(value, at, runEnd, &noEndFrom, &word)) {
        // Whitespace between two encoded words is not part of the text.
        if (!(lastWasEncoded && Trim(pending).empty())) out += DecodeRawText(pending);
        pending.clear();
        out += DecodeCharset(word.charset, word.bytes);
        decoded.faithful = decoded.faithful && IsKnownCharset(word.charset);
        lastWasEncoded = true;
        at = word.end;
        continue;
      }
      decoded.faithful = false;  // the start of an encoded word that is none
    }
    pending += value[at++];
  }
  out += DecodeRawText(pending);
  for (wchar_t c : out) {
    if (c == kReplacementCharacter || (IsControlCharacter(c) && !IsTabOrLineBreak(c))) decoded.faithful = false;
  }
  decoded.text = VisibleLine(out);
  return decoded;
}

// The address of a From value as its bytes stand: inside the last <...> (or to the end, when
// the value is cut short there), else the whole value.
std::wstring RawAddress(const std::string& from) {
  std::string address;
  const size_t open = from.rfind('<');
  if (open != npos) {
    const size_t close = from.find('>', open);
    address = Trim(from.substr(open + 1, close == npos ? npos : close - open - 1));
  }
  if (address.empty()) address = Trim(from);
  // No escapes are read here: every byte stays in sight, one character each unless UTF-8.
  return VisibleLine(DecodeCharset(IsUtf8(address) ? "utf-8" : "iso-8859-1", address));
}

std::string ContentTypeParameter(const MessageHeaders& headers, const char* parameter) {
  const std::string* type = headers.Find("Content-Type");
  if (type == nullptr) return std::string();
  size_t at = 0;
  while ((at = type->find(';', at)) != npos) {
    ++at;
    const size_t equals = type->find('=', at);
    if (equals == npos) break;
    if (EqualsIgnoringCase(Trim(type->substr(at, equals - at)), parameter)) {
      std::string value = Trim(type->substr(equals + 1, type->find(';', equals) - equals - 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::string();
}

// Where "Name:" ends at the start of a header line: a name of printable ASCII without a colon,
// blanks allowed before the colon. npos when the line is no header field.
size_t FieldColon(const std::string& line) {
  size_t at = 0;
  while (at < line.size() && line[at] > 0x20 && line[at] < 0x7F && line[at] != ':') ++at;
  if (at == 0) return npos;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() && line[at] == ':' ? at : npos;
}

}  // namespace

const std::string* MessageHeaders::Find(const char* name) const {
  for (const auto& field : fields) {
    if (EqualsIgnoringCase(field.first, name)) return &field.second;
  }
  return nullptr;
}

MessageHeaders ParseHeaders(const std::string& message, std::string* body) {
  MessageHeaders headers;
  size_t at = 0;
  while (at < message.size()) {
    size_t lineEnd = message.find('\n', at);
    if (lineEnd == npos) lineEnd = message.size();
    std::string line = message.substr(at, lineEnd - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {  // the blank line before the body
      at = lineEnd + 1;
      break;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !headers.fields.empty()) {
      headers.fields.back().second += line;  // a folded continuation
      at = lineEnd + 1;
      continue;
    }
    const size_t colon = FieldColon(line);
    if (colon != npos) {
      headers.fields.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    } else if (!(at == 0 && line.compare(0, 5, "From ") == 0)) {
      break;  // a mailbox file's "From sender date" line is skipped; any other line is body
    }
    at = lineEnd + 1;
  }
  if (body != nullptr) *body = at < message.size() ? message.substr(at) : std::string();
  return headers;
}

std::wstring DecodeHeaderValue(const std::string& value) { return DecodeHeader(value).text; }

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

std::wstring ValueAsWritten(const std::string& value) { return VisibleLine(DecodeRawText(Trim(value))); }

std::wstring FormatMailDate(const std::string& date) {
  MailDate read;
  if (!ReadMailDate(date, &read)) return ValueAsWritten(date);
  wchar_t formatted[32];
  std::swprintf(formatted, 32, L"%04d/%02d/%02d %02d:%02d", read.year, read.month, read.day, read.hour,
                read.minute);
  return formatted;
}

std::wstring DecodeBody(const MessageHeaders& headers, const std::string& body) {
  const std::string* encoding = headers.Find("Content-Transfer-Encoding");
  std::string bytes = body;
  if (encoding != nullptr && EqualsIgnoringCase(Trim(*encoding), "base64")) {
    bytes = DecodeBase64(body);
  } else if (encoding != nullptr && EqualsIgnoringCase(Trim(*encoding), "quoted-printable")) {
    bytes = DecodeQuotedPrintable(body, false);
  }
  const std::string charset = ContentTypeParameter(headers, "charset");
  return VisibleText(charset.empty() ? DecodeRawText(bytes) : DecodeCharset(charset, bytes));
}

std::wstring ListedSubject(const MessageHeaders& headers) {
  const std::string* subject = headers.Find("Subject");
  const std::wstring text = subject != nullptr ? DecodeHeaderValue(*subject) : std::wstring();
  return IsBlank(text) ? kNoSubject : text;
}

std::wstring ListedSender(const MessageHeaders& headers) {
  const std::string* from = headers.Find("From");
  if (from == nullptr || Trim(*from).empty()) return std::wstring();
  const DecodedHeader decoded = DecodeHeader(*from);
  const std::wstring name = SenderDisplayName(decoded.text);
  return decoded.faithful && !IsBlank(name) ? name : RawAddress(*from);
}

std::wstring ListedDate(const MessageHeaders& headers) {
  const std::string* date = headers.Find("Date");
  return date != nullptr ? FormatMailDate(*date) : std::wstring();
}

std::wstring PreviewText(const MessageHeaders& headers, const std::string& body) {
  std::wstring text;
  for (const char* name : {"From", "To", "Subject", "Date"}) {
    if (const std::string* value = headers.Find(name)) {
      text += std::wstring(name, name + std::strlen(name)) + L": " + DecodeHeaderValue(*value) +
              L"\r\n";
    }
  }
  return WithShortLines(text + L"\r\n" + WithCrLf(DecodeBody(headers, body)));
}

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

std::string DecodeQuotedPrintable(const std::string& text, bool underscoreIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_' && underscoreIsSpace) {
      out += ' ';
    } else if (c == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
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
