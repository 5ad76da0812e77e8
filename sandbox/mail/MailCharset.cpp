/*
 * Maps mail charset names to code pages and turns bytes in those charsets into UTF-16 through
 * FromCodePage. ISO-2022-JP has no code page here: its escape-switched bytes are rewritten as
 * Shift_JIS first and then read as code page 932. CodePageOf is the one table that both
 * IsKnownCharset and DecodeCharset consult, so a name added to it is both decoded and counted as
 * known.
 */
#include "sandbox/mail/MailCharset.h"

#include <algorithm>
#include <cctype>

#include "sandbox/base/TextCodec.h"

namespace {

constexpr unsigned kShiftJis = 932;
constexpr unsigned kEucJp = 20932;
constexpr unsigned kLatin1 = 28591;
constexpr unsigned kUtf8 = 65001;

bool IsJisByte(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

std::string Lowercase(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The code page a charset name stands for; 0 for ISO-2022-JP, which needs rewriting first, and
// for names we do not know.
unsigned CodePageOf(const std::string& charset) {
  static const struct {
    const char* name;
    unsigned codePage;
  } kNames[] = {
      {"utf-8", kUtf8},           {"utf8", kUtf8},          {"shift_jis", kShiftJis},
      {"shift-jis", kShiftJis},   {"sjis", kShiftJis},      {"x-sjis", kShiftJis},
      {"cp932", kShiftJis},       {"windows-31j", kShiftJis}, {"ms932", kShiftJis},
      {"euc-jp", kEucJp},         {"iso-8859-1", kLatin1},  {"us-ascii", kLatin1},
  };
  // Matching is exact once lowercased: "UTF-8" is found, but a name with blanks or quotes around
  // it gets 0.
  const std::string name = Lowercase(charset);
  for (const auto& entry : kNames) {
    if (name == entry.name) return entry.codePage;
  }
  return 0;
}

}  // namespace

std::string Iso2022JpToShiftJis(const std::string& jis) {
  enum class Mode { kRoman, kKanji, kKana } mode = Mode::kRoman;
  std::string out;
  for (size_t i = 0; i < jis.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(jis[i]);
    // The two bytes after ESC; substr stops at the end, so a cut-off escape matches no mode and
    // the ESC is copied as it stands.
    const std::string escape = c == 0x1B ? jis.substr(i + 1, 2) : std::string();
    if (escape == "$B" || escape == "$@") {
      mode = Mode::kKanji;
      i += 2;
    } else if (escape == "(B" || escape == "(J") {
      mode = Mode::kRoman;
      i += 2;
    } else if (escape == "(I") {
      mode = Mode::kKana;
      i += 2;
    } else if (c == '\r' || c == '\n') {
      out += static_cast<char>(c);
      mode = Mode::kRoman;  // every line starts in ASCII
    } else if (mode == Mode::kKanji && i + 1 < jis.size() && IsJisByte(c) &&
               IsJisByte(static_cast<unsigned char>(jis[i + 1]))) {
      // Only a full pair of bytes in 0x21..0x7E is converted; a lone or out-of-range byte in kanji
      // mode is copied unchanged.
      const int j1 = c, j2 = static_cast<unsigned char>(jis[++i]);
      // E.g. 0x30 0x21: s1 = (0x31 >> 1) + 0x70 = 0x88; j1 is even, so s2 = 0x21 + 0x7E = 0x9F.
      // With odd j1 = 0x21: s1 = 0x81, s2 = 0x21 + 0x1F = 0x40.
      const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
      out += static_cast<char>(s1);
      out += static_cast<char>(s2);
    } else if (mode == Mode::kKana && c >= 0x21 && c <= 0x5F) {
      // Kana bytes 0x21..0x5F become 0xA1..0xDF, Shift_JIS's single-byte kana range.
      out += static_cast<char>(c + 0x80);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool IsKnownCharset(const std::string& charset) {
  return CodePageOf(charset) != 0 || Lowercase(charset) == "iso-2022-jp";
}

std::wstring DecodeCharset(const std::string& charset, const std::string& bytes) {
  if (Lowercase(charset) == "iso-2022-jp") return FromCodePage(kShiftJis, Iso2022JpToShiftJis(bytes));
  const unsigned codePage = CodePageOf(charset);
  // An unknown name falls to Latin-1, which gives one character for each byte.
  return FromCodePage(codePage != 0 ? codePage : kLatin1, bytes);
}
