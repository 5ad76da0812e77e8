// Feeds arbitrary bytes to the sandbox's message decoding, as a whole message, cut short as the
// list reads it, and wrapped in encoded words, and checks what must hold for any mail: a row's
// subject is never empty, no text shown holds a control character, the body is the bytes after
// the header, an encoded word gives back exactly its text, and a Date field shown as a date is
// the one sorted as a date. The expectations are worked out here, with a UTF-8 reader and a Q
// writer of the fuzzer's own and the randomized run's base64 writer, apart from the decoding's
// code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sandbox/mail/MailDate.h"
#include "sandbox/mail/MailMessage.h"
#include "sandbox/testmail/MailMutator.h"
#include "tests/support/ControlCharacters.h"

namespace {

[[noreturn]] void Fail(const char* property, const std::string& detail) {
  std::fprintf(stderr, "property broken: %s (%s)\n", property, detail.c_str());
  std::abort();
}

void Check(bool holds, const char* property, const std::string& detail = std::string()) {
  if (!holds) Fail(property, detail);
}

std::string Printable(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

void CheckOneLine(const std::wstring& text, const char* what) {
  for (wchar_t c : text) {
    if (IsControlCharacterForChecks(c)) Fail(what, Printable(text));
  }
}

// Tabs stay; line breaks come only as CR LF; no line is longer than an edit control wraps quickly.
void CheckPreview(const std::wstring& text) {
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // Up to the longest line's characters, then its CR and LF.
    Check(i - lineStart <= kLongestPreviewLine + 1, "no line of the preview is longer than the longest");
    if (c == L'\n') lineStart = i + 1;
    if (c == L'\r') {
      Check(i + 1 < text.size() && text[i + 1] == L'\n', "a CR in the preview is followed by LF");
    } else if (c == L'\n') {
      Check(i > 0 && text[i - 1] == L'\r', "an LF in the preview follows a CR");
    } else if (c != L'\t' && IsControlCharacterForChecks(c)) {
      Fail("the preview holds no control character but tab and CR LF",
           Printable(text.substr(i > 20 ? i - 20 : 0, 40)));
    }
  }
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

void CheckDateShownAsSorted(const std::string& field);

void CheckMessage(const std::string& message) {
  std::string body = "(untouched)";
  const MessageHeaders headers = ParseHeaders(message, &body);
  Check(body.size() <= message.size() &&
            message.compare(message.size() - body.size(), std::string::npos, body) == 0,
        "the body is the message's last bytes");
  for (const auto& field : headers.fields) {
    Check(!field.first.empty() && field.first.find(':') == std::string::npos, "a field has a name",
          field.first);
  }

  const std::wstring subject = ListedSubject(headers);
  CheckOneLine(subject, "the subject holds no control character");
  Check(subject.find_first_not_of(L" \x3000") != std::wstring::npos, "the subject is never empty");

  const std::wstring sender = ListedSender(headers);
  CheckOneLine(sender, "the sender holds no control character");
  const std::string* from = headers.Find("From");
  Check(sender.empty() == (from == nullptr || IsBlank(*from)), "a sender is shown when there is one",
        from != nullptr ? *from : std::string());

  CheckOneLine(ListedDate(headers), "the date holds no control character");
  if (const std::string* date = headers.Find("Date")) CheckDateShownAsSorted(*date);
  CheckPreview(PreviewText(headers, body));
}

// ---- The expectations' own readers and writers ---------------------------------------------------

// Strict UTF-8 to UTF-16, false on any malformed sequence.
bool ReadUtf8(const std::string& bytes, std::wstring* text) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    unsigned codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char trail = static_cast<unsigned char>(bytes[i + k]);
      if ((trail & 0xC0) != 0x80) return false;
      codePoint = codePoint << 6 | (trail & 0x3F);
    }
    const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    if (codePoint < 0x10000) {
      text->push_back(static_cast<wchar_t>(codePoint));
    } else {
      text->push_back(static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
      text->push_back(static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    }
    i += length;
  }
  return true;
}

std::wstring ReadLatin1(const std::string& bytes) {
  std::wstring text;
  for (unsigned char byte : bytes) text.push_back(byte);
  return text;
}

// A header text as a list shows it: tab, CR and LF as spaces, other controls as U+FFFD.
std::wstring AsShownInOneLine(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
    else if (IsControlCharacterForChecks(c)) c = L'\xFFFD';
  }
  return text;
}

// The list shows a field that is no date as it stands, and a date as "2026/11/02 09:15", which no
// field reads as: a text other than the field as written is a date, and must sort as one.
void CheckDateShownAsSorted(const std::string& field) {
  const bool shownAsDate = FormatMailDate(field) != ValueAsWritten(field);
  const bool sortedAsDate = MailDateSortKey(field) != kUndated;
  Check(shownAsDate == sortedAsDate, shownAsDate ? "a date shown is sorted as one" : "a date sorted is shown as one",
        field);
}

// The Q form: letters and digits as they are, a space as "_", every other byte as =XX.
std::string QEncoded(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
      out += static_cast<char>(byte);
    } else if (byte == ' ') {
      out += '_';
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "=%02X", byte);
      out += escape;
    }
  }
  return out;
}

void CheckEncodedWords(const std::string& bytes) {
  std::wstring utf8Text;
  if (ReadUtf8(bytes, &utf8Text)) {
    const std::wstring expected = AsShownInOneLine(utf8Text);
    Check(DecodeHeaderValue("=?UTF-8?B?" + EncodeBase64(bytes) + "?=") == expected,
          "a B word gives back its UTF-8 text");
    Check(DecodeHeaderValue("=?utf-8?q?" + QEncoded(bytes) + "?=") == expected,
          "a Q word gives back its UTF-8 text");
  }
  // Any bytes are text in ISO-8859-1: two words, the blanks between them not part of the text.
  const size_t half = bytes.size() / 2;
  const std::string first = bytes.substr(0, half), second = bytes.substr(half);
  Check(DecodeHeaderValue("=?ISO-8859-1?B?" + EncodeBase64(first) + "?= \t =?iso-8859-1?Q?" + QEncoded(second) + "?=") ==
            AsShownInOneLine(ReadLatin1(bytes)),
        "two words give back their texts, joined");
  // A name in a charset nobody knows gives way to the address.
  MessageHeaders headers;
  headers.fields.emplace_back("From", "=?x-unknown?B?" + EncodeBase64(bytes) + "?= <user@example.jp>");
  Check(ListedSender(headers) == L"user@example.jp", "an undecodable name shows the address",
        Printable(ListedSender(headers)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckMessage(input);
  // The list reads only the first part of a message: any cut must hold up as well.
  if (size > 1) CheckMessage(input.substr(0, data[size - 1] % size));
  CheckOneLine(DecodeHeaderValue(input), "a decoded header holds no control character");
  CheckOneLine(FormatMailDate(input), "a date holds no control character");
  CheckDateShownAsSorted(input);
  CheckEncodedWords(input);
  return 0;
}
