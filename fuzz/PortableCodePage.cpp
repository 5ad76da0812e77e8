// The native fuzz build's stand-in for the one Windows conversion that decoding mail calls. It
// keeps what the decoding relies on from Windows, not its tables: UTF-16 out, ISO-8859-1 and
// UTF-8 exact (a byte of no character as U+FFFD), single bytes below 0x80 as themselves in every
// code page (control bytes too), 0x80 as U+0080 in code page 932, and a double-byte character as
// some character that is no control. A byte of no character in code page 932 or EUC-JP comes out
// as U+30FB, as Windows gives it.
#include <string>

#include "sandbox/base/TextCodec.h"

namespace {

constexpr wchar_t kNoCharacter = 0xFFFD;
constexpr wchar_t kNoKanji = 0x30FB;

void AppendUtf16(unsigned codePoint, std::wstring* text) {
  if (codePoint < 0x10000) {
    text->push_back(static_cast<wchar_t>(codePoint));
    return;
  }
  codePoint -= 0x10000;
  text->push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
  text->push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
}

bool IsTrail(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::wstring FromUtf8Bytes(const std::string& bytes) {
  std::wstring text;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const int trail = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
    unsigned codePoint = trail == 0 ? lead : trail == 1 ? lead & 0x1F : trail == 2 ? lead & 0x0F : lead & 0x07;
    int k = 1;
    while (trail > 0 && k <= trail && i + k < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + k]))) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      ++k;
    }
    const unsigned smallest = trail == 2 ? 0x800 : trail == 3 ? 0x10000 : 0;
    const bool whole = trail >= 0 && k == trail + 1 && codePoint >= smallest && codePoint <= 0x10FFFF &&
                       !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (whole) {
      AppendUtf16(codePoint, &text);
      i += static_cast<size_t>(trail) + 1;
    } else {
      text.push_back(kNoCharacter);
      i += trail <= 0 ? 1 : static_cast<size_t>(k);
    }
  }
  return text;
}

std::wstring FromLatin1(const std::string& bytes) {
  std::wstring text;
  for (unsigned char byte : bytes) text.push_back(byte);
  return text;
}

bool IsShiftJisLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsShiftJisTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
bool IsEucByte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// A stand-in for the character of a double-byte code: some CJK ideograph, never a control.
wchar_t DoubleByteCharacter(unsigned char lead, unsigned char trail) {
  return static_cast<wchar_t>(0x4E00 + ((lead << 8 | trail) % 0x5000));
}

std::wstring FromShiftJis(const std::string& bytes) {
  std::wstring text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte <= 0x80) {
      text.push_back(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      text.push_back(static_cast<wchar_t>(0xFF61 + byte - 0xA1));
    } else if (IsShiftJisLead(byte) && i + 1 < bytes.size() &&
               IsShiftJisTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      text.push_back(DoubleByteCharacter(byte, static_cast<unsigned char>(bytes[++i])));
    } else {
      text.push_back(kNoKanji);
    }
  }
  return text;
}

std::wstring FromEucJp(const std::string& bytes) {
  std::wstring text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const unsigned char next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (byte < 0x80) {
      text.push_back(byte);
    } else if (byte == 0x8E && next >= 0xA1 && next <= 0xDF) {
      text.push_back(static_cast<wchar_t>(0xFF61 + next - 0xA1));
      ++i;
    } else if (IsEucByte(byte) && IsEucByte(next)) {
      text.push_back(DoubleByteCharacter(byte, next));
      ++i;
    } else {
      text.push_back(kNoKanji);
    }
  }
  return text;
}

}  // namespace

std::wstring FromCodePage(unsigned codePage, const std::string& bytes) {
  switch (codePage) {
    case 65001:
      return FromUtf8Bytes(bytes);
    case 932:
      return FromShiftJis(bytes);
    case 20932:
      return FromEucJp(bytes);
    case 28591:
      return FromLatin1(bytes);
    default:
      return std::wstring(bytes.size(), kNoCharacter);
  }
}
