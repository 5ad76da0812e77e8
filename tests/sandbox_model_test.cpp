// The sandbox client's mail model: what a message list shows from real mail headers, the host
// identifiers of folders on disk, and moves that never lose or duplicate a message.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/mail/MailCharset.h"
#include "sandbox/mail/MailMessage.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/RowSelection.h"
#include "sandbox/testmail/HostileMail.h"
#include "sandbox/testmail/MailMutator.h"
#include "tests/support/ControlCharacters.h"
#include "tests/support/ScratchDirectory.h"

namespace {

// Writes each byte as two capital hex digits separated by spaces, e.g. "A\x01" gives "41 01", so
// failure messages show NULs and high bytes readably.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    // byte is unsigned char, so the shift gives the high four bits with no sign extension.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Bytes of a literal, NULs included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing NUL, hence N - 1; building from a plain char pointer would stop
  // at the first embedded NUL, e.g. Bytes("a\x00b") keeps all three bytes.
  return std::string(literal, N - 1);
}

// A raw header value as it appears in the bytes of a message, and the text the list should show
// for it.
struct HeaderCase {
  const char* raw;
  const wchar_t* shown;
};

TEST(MailHeaders, EncodedWordsDecodeAsRealMailHasThem) {
  const HeaderCase cases[] = {
      {"=?ISO-2022-JP?B?GyRCMnE1RCRON28bKEI=?=", L"会議の件"},
      {"=?UTF-8?B?6KaL56mN5pu4?=", L"見積書"},
      {"=?Shift_JIS?B?jpGXvw==?=", L"資料"},
      {"=?utf-8?q?=E3=81=8A=E7=9F=A5_=E3=82=89=E3=81=9B?=", L"お知 らせ"},
      {"=?ISO-2022-JP?Q?=1B$B=3DPD%=1B(B?=", L"出張"},
      // Half-width katakana through JIS X 0201 (ESC ( I).
      {"=?ISO-2022-JP?B?GyhJQz1EGyhC?=", L"ﾃｽﾄ"},
      // Whitespace between two encoded words, folded or not, is not part of the text...
      {"=?UTF-8?B?6KaL?= \t =?UTF-8?B?56mN5pu4?=", L"見積書"},
      // ...but the text before and after an encoded word keeps its spaces.
      {"Re: =?UTF-8?B?6KaL56mN5pu4?= (2)", L"Re: 見積書 (2)"},
      // Malformed words are shown as they stand.
      {"=?UTF-8?X?abc?= =?UTF-8?B?6KaL", L"=?UTF-8?X?abc?= =?UTF-8?B?6KaL"},
      // Raw 8-bit text outside encoded words: UTF-8, then ISO-2022-JP escapes, then Shift_JIS.
      {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", L"テスト"},
      {"\x1B$B=PD%\x1B(B report", L"出張 report"},
      {"\x8E\x91\x97\xBF", L"資料"},
      {"Question about the API", L"Question about the API"},
  };
  for (const HeaderCase& c : cases) {
    // The raw bytes go into the failure message so a failing case can be told apart.
    EXPECT_EQ(DecodeHeaderValue(c.raw), std::wstring(c.shown)) << c.raw;
  }
}

TEST(MailHeaders, FoldedFieldsAreUnfoldedAndTheBodyFollowsTheBlankLine) {
  std::string body;
  // The Subject field is folded onto a second line, and the transfer-encoding field name is
  // written in lower case on purpose.
  const MessageHeaders headers = ParseHeaders(
      "From: a@example.jp\r\nSubject: =?UTF-8?B?6KaL?=\r\n =?UTF-8?B?56mN5pu4?=\r\n"
      "content-transfer-encoding: base64\r\n\r\n44GT44KT44Gr44Gh44GvCg==\r\n",
      &body);
  // Find matches field names without regard to case; ASSERT stops here so the dereference below
  // never meets a null.
  ASSERT_NE(headers.Find("SUBJECT"), nullptr);
  EXPECT_EQ(DecodeHeaderValue(*headers.Find("Subject")), L"見積書");
  // The body starts right after the first blank line and is handed back still encoded.
  EXPECT_EQ(body, "44GT44KT44Gr44Gh44GvCg==\r\n");
  EXPECT_EQ(DecodeBody(headers, body), L"こんにちは\n");  // no charset: UTF-8 recognised
}

TEST(MailHeaders, BodiesAreReadInTheirTransferEncodingAndCharset) {
  std::string body;
  // The charset parameter is quoted here and must still be recognised.
  const MessageHeaders jis = ParseHeaders(
      "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n\x1B$B=PD%\x1B(B\r\nok\r\n", &body);
  // The line breaks of the body are kept as CRLF in the decoded text.
  EXPECT_EQ(DecodeBody(jis, body), L"出張\r\nok\r\n");
  const MessageHeaders quoted = ParseHeaders(
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "=E3=83=86=E3=82=B9=\r\n=E3=83=88 a=3Db\r\n",
      &body);
  EXPECT_EQ(DecodeBody(quoted, body), L"テスト a=b\r\n");  // a soft line break joins the lines
}

TEST(MailHeaders, SenderAndDateAreShownAsAListShowsThem) {
  const struct {
    const wchar_t* from;
    const wchar_t* shown;
  } senders[] = {
      {L"山田 花子 <hanako@example.jp>", L"山田 花子"},
      {L"\"Info Desk\" <info@example.jp>", L"Info Desk"},
      {L"<info@example.jp>", L"<info@example.jp>"},
      {L"info@example.jp", L"info@example.jp"},
  };
  // A quoted display name loses its quotes, a display name is shown without its address, and an
  // address with no name is shown as written, with or without angle brackets.
  for (const auto& sender : senders) EXPECT_EQ(SenderDisplayName(sender.from), sender.shown);

  const struct {
    const char* date;
    const wchar_t* shown;
  } dates[] = {
      {"Mon, 02 Nov 2026 09:15:00 +0900", L"2026/11/02 09:15"},
      {"2 Nov 2026 9:05 +0000", L"2026/11/02 09:05"},
      {"Wed, 11 Nov 2026 02:30:00 GMT", L"2026/11/11 02:30"},
      {"yesterday", L"yesterday"},
  };
  // A one-digit hour is padded (9:05 gives 09:05), GMT is read as a zone, and text that is no date
  // is shown unchanged.
  for (const auto& date : dates) EXPECT_EQ(FormatMailDate(date.date), date.shown) << date.date;
}

// What a message list shows of broken mail: a row for any bytes, never an empty subject, and no
// control character. U+FFFD stands for each control character and each byte of no character.
TEST(BrokenMail, EveryFileGetsARowWithVisibleTexts) {
  const struct {
    std::string message;
    const wchar_t* subject;
    const wchar_t* sender;
    const wchar_t* date;
  } cases[] = {
      {"", L"(件名なし)", L"", L""},
      {"just some text, no header\r\nSubject: not a header here\r\n", L"(件名なし)", L"", L""},
      {Bytes("\x00\xFF\x80:\x01\x1B\r\n\xFE\xFE"), L"(件名なし)", L"", L""},
      {"Subject:\r\nFrom:  \r\nDate:\r\n\r\n", L"(件名なし)", L"", L""},
      {"Subject: \t \r\n\r\n", L"(件名なし)", L"", L""},
      {"Subject: =?UTF-8?B?" "?=\r\n", L"(件名なし)", L"", L""},
      {Bytes("Subject: a\x00" "b\x01" "c\x7F" "d\r\n"), L"a\xFFFD" L"b\xFFFD" L"c\xFFFD" L"d", L"", L""},
      {"Subject: =?utf-8?q?a=00b=09c=0Dd=C2=85e?=\r\n", L"a\xFFFD" L"b c d\xFFFD" L"e", L"", L""},
      // An escape cut short by the end of the read.
      {"Subject: \x1B$", L"\xFFFD$", L"", L""},
      // An encoded word cut short is shown as it stands; one whole before it is decoded.
      {"Subject: =?UTF-8?B?6KaL?= =?UTF-8?B?56mN", L"見 =?UTF-8?B?56mN", L"", L""},
      {"From: a@example.jp\r\nSubject: x\r\nDate: Mon, 02 Nov 2026 09:15:00 +0900\r\n\r\n"
       "Subject: in the body\r\n",
       L"x", L"a@example.jp", L"2026/11/02 09:15"},
  };
  for (const auto& c : cases) {
    // The body is not wanted here, so nullptr is passed in its place.
    const MessageHeaders headers = ParseHeaders(c.message, nullptr);
    // Hex in the message because several cases hold NULs and bytes that would not print.
    EXPECT_EQ(ListedSubject(headers), c.subject) << Hex(c.message);
    EXPECT_EQ(ListedSender(headers), c.sender) << Hex(c.message);
    EXPECT_EQ(ListedDate(headers), c.date) << Hex(c.message);
  }
}

TEST(BrokenMail, AnUndecodableSenderShowsItsRawAddress) {
  const struct {
    const char* from;
    const wchar_t* shown;
  } cases[] = {
      {"=?UTF-8?B?5bGx55Sw?= <yamada@example.jp>", L"山田"},
      {"=?x-unknown?B?w6k=?= <a@example.jp>", L"a@example.jp"},
      {"=?utf-8?B?/w==?= <b@example.jp>", L"b@example.jp"},  // 0xFF is no UTF-8
      {"\"Bad\x01Name\" <c@example.jp>", L"c@example.jp"},
      {"=?UTF-8?X?abc?= <d@example.jp>", L"d@example.jp"},
      {"=?bogus?Q?x?= <e@exam", L"e@exam"},  // cut short
      {"=?utf-8?q?=00?= <>", L"=?utf-8?q?=00?= <>"},
      {"\xE5\xB1\xB1\xE7\x94\xB0 <f@example.jp>", L"山田"},
      {"=?utf-8?q?=01?=", L"=?utf-8?q?=01?="},
  };
  for (const auto& c : cases) {
    MessageHeaders headers;
    // Builds the header by hand so the sender rule is tested without the parser in front of it.
    headers.fields.emplace_back("From", c.from);
    // When the display name does not decode to clean text, the address inside the angle brackets
    // is shown; with an empty address or no brackets the raw value is shown instead.
    EXPECT_EQ(ListedSender(headers), c.shown) << c.from;
  }
}

TEST(BrokenMail, DatesOutOfRangeOrCutShortAreShownAsTheyStand) {
  const struct {
    std::string date;
    const wchar_t* shown;
  } cases[] = {
      {"Mon, 02 Nov 26 09:15 +0900", L"2026/11/02 09:15"},
      {"Mon, 02 Nov 99 09:15 +0900", L"1999/11/02 09:15"},
      {"Mon, 32 Nov 2026 09:15", L"Mon, 32 Nov 2026 09:15"},
      {"02 Nov 2026 24:00", L"02 Nov 2026 24:00"},
      {"02 Nov 99999999999 09:15", L"02 Nov 99999999999 09:15"},
      {"02 November 2026 09:15", L"02 November 2026 09:15"},
      {"Mon, 02 Nov 2026 09:", L"Mon, 02 Nov 2026 09:"},
      {"Mon, 02 No", L"Mon, 02 No"},
      {Bytes("2 Nov\x00 2026"), L"2 Nov\xFFFD 2026"},
  };
  // Two-digit years are widened (26 to 2026, 99 to 1999), while out-of-range days, hours and
  // years, month names spelt out in full, and cut-off fields are all shown as written.
  for (const auto& c : cases) EXPECT_EQ(FormatMailDate(c.date), c.shown) << Hex(c.date);
}

TEST(BrokenMail, TheHeaderEndsAtTheFirstLineThatIsNoField) {
  const struct {
    const char* message;
    std::vector<std::pair<std::string, std::string>> fields;
    const char* body;
  } cases[] = {
      {"Subject: a\r\nno colon here\r\nFrom: b\r\n", {{"Subject", "a"}}, "no colon here\r\nFrom: b\r\n"},
      {"From a@b Mon Nov  2 09:15:00 2026\nSubject: x\n\nbody", {{"Subject", "x"}}, "body"},
      {"Subject : spaced\r\n\r\n", {{"Subject", "spaced"}}, ""},
      {"\r\nSubject: x", {}, "Subject: x"},
      {" continued\r\nSubject: x\r\n", {}, " continued\r\nSubject: x\r\n"},
      {"Subject: cut short", {{"Subject", "cut short"}}, ""},
      {"X-\x80: 1\r\nSubject: y\r\n\r\n", {}, "X-\x80: 1\r\nSubject: y\r\n\r\n"},
      {"Subject: two\r\n\tlines\r\n", {{"Subject", "two\tlines"}}, ""},
  };
  for (const auto& c : cases) {
    // The body is filled in first so a case where the parser never writes it would show
    // "(untouched)" instead of a stale value.
    std::string body = "(untouched)";
    const MessageHeaders headers = ParseHeaders(c.message, &body);
    // A line with no colon, a non-ASCII field name, a blank first line or a leading continuation
    // line ends the header; an mbox "From " first line is skipped, a space before the colon is
    // dropped, and a folded line joins with its CRLF removed.
    EXPECT_EQ(headers.fields, c.fields) << c.message;
    EXPECT_EQ(body, c.body) << c.message;
  }
}

TEST(BrokenMail, ThePreviewKeepsLinesAndTabsAndShowsOtherControlCharacters) {
  std::string body;
  const MessageHeaders headers = ParseHeaders(
      Bytes("From: a@example.jp\r\nSubject: s\x01\r\n\r\na\x00" "b\rc\nd\r\n\te\x1B\r\n"), &body);
  // Bare CR and bare LF each become CRLF, tabs stay, and NUL, ESC and 0x01 each become U+FFFD, in
  // the header part as well as in the body.
  EXPECT_EQ(PreviewText(headers, body),
            L"From: a@example.jp\r\nSubject: s\xFFFD\r\n\r\na\xFFFD" L"b\r\nc\r\nd\r\n\te\xFFFD\r\n");
}

TEST(BrokenMail, ThePreviewCutsLongLinesIntoPiecesAnEditControlWrapsQuickly) {
  std::string body;
  const MessageHeaders headers = ParseHeaders("Subject: " + std::string(1500, 's') +
                                                  "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                                                  std::string(2001, 'b') + "\r\n" + std::string(999, 'a') +
                                                  "\xF0\x9F\x98\x80\r\nend\r\n",
                                              &body);
  // Lines are cut into pieces of at most 1000 characters: "Subject: " plus 1500 s is 1509, giving
  // 9 + 991 and then 509; the 2001 b give 1000, 1000 and 1.
  const std::wstring expected = L"Subject: " + std::wstring(991, L's') + L"\r\n" + std::wstring(509, L's') +
                                L"\r\n\r\n" + std::wstring(1000, L'b') + L"\r\n" + std::wstring(1000, L'b') +
                                L"\r\nb\r\n" + std::wstring(999, L'a') + L"\r\n\xD83D\xDE00\r\nend\r\n";
  EXPECT_EQ(PreviewText(headers, body), expected);
}

// Long runs of text that only look like encoded words are read in one pass and shown as they are;
// long runs of real ones are all decoded.
TEST(BrokenMail, LongHeaderLinesDecodeWhole) {
  std::string falseStarts, words;
  std::wstring decodedWords;
  // 2000 false starts make 14,000 bytes, and 2000 real words of 16 bytes make 32,000 bytes that
  // decode to 2000 characters.
  for (int i = 0; i < 2000; ++i) {
    falseStarts += "=?x?B?x";
    words += "=?UTF-8?B?6KaL?=";
    decodedWords += L"見";
  }
  // The false starts are all ASCII, so widening them byte by byte gives the expected text.
  EXPECT_EQ(DecodeHeaderValue(falseStarts), std::wstring(falseStarts.begin(), falseStarts.end()));
  EXPECT_EQ(DecodeHeaderValue(words), decodedWords);
}

// The conversion behind the decoding never drops a byte out of sight: a byte that forms no
// character comes out as a character, and a whole text never comes out empty.
TEST(BrokenMail, BytesOfNoCharacterStillShowAsACharacter) {
  const struct {
    unsigned codePage;
    std::string bytes;
    const wchar_t* text;
  } cases[] = {
      {65001, "a\xFF" "b", L"a\xFFFD" L"b"},
      {65001, "\xE3\x83", L"\xFFFD"},
      {932, "a\x81", L"a\x30FB"},
  };
  // In the UTF-8 cases a bad byte gives U+FFFD, and two bytes of an unfinished three-byte
  // character give a single U+FFFD; in the code page 932 case a lone lead byte at the end gives
  // U+30FB.
  for (const auto& c : cases) EXPECT_EQ(FromCodePage(c.codePage, c.bytes), c.text) << Hex(c.bytes);
}

// Tabs, CR and LF are exempt only when allowed, since a preview may hold them but the list's cells
// may not.
bool HasControlCharacter(const std::wstring& text, bool tabsAndLineBreaksAllowed) {
  for (wchar_t c : text) {
    const bool layout = c == L'\t' || c == L'\r' || c == L'\n';
    if (IsControlCharacterForChecks(c) && !(layout && tabsAndLineBreaksAllowed)) return true;
  }
  return false;
}

// The hostile set as the list and the preview show it.
TEST(HostileMail, EachMessageShowsARowAndAPreviewWithNoControlCharacter) {
  // 4000 repeats of a two-character word make the 8000 characters the name refers to.
  const std::wstring kSubject8000 = [] {
    std::wstring subject;
    for (int i = 0; i < 4000; ++i) subject += L"件名";
    return subject;
  }();
  // Keyed by path so that the comparison below also catches a message that is missing or extra,
  // not only one shown wrongly.
  const std::map<std::wstring, std::vector<std::wstring>> expected = {
      {L"empty.eml", {L"(件名なし)", L"", L""}},
      {L"binary-junk.eml", {L"(件名なし)", L"", L""}},
      {L"no-header.eml", {L"(件名なし)", L"", L""}},
      {L"huge-body.eml", {L"20 MB body", L"Hostile", L"2026/11/02 09:15"}},
      {L"huge-subject.eml", {kSubject8000, L"Hostile", L"2026/11/02 09:15"}},
      {L"huge-header-line.eml", {L"a To line of 1 MB", L"Hostile", L"2026/11/02 09:15"}},
      {L"nul-in-headers.eml", {L"before\xFFFD" L"after", L"nul@example.jp", L"2026/11/02 09:15"}},
      {L"control-bytes.eml",
       {L"bell\xFFFD escape\xFFFD delete\xFFFD c1\xFFFD nul\xFFFD", L"Hostile", L"2026/11/02 09:15"}},
      {L"broken-encoded-words.eml", {L"=ZZ =?ISO-2022-JP?B?GyRCM", L"broken@example.jp", L"2026/11/02 09:15"}},
      {L"unknown-charset.eml", {L"Qapla'", L"klingon@example.jp", L"2026/11/02 09:15"}},
      {L"cut-in-a-character.eml", {L"cut \xFFFD", L"Hostile", L"2026/11/02 09:15"}},
      {L"bad-date.eml", {L"date out of range", L"date@example.jp", L"99 Nov 99999999999 25:61"}},
      {L"base64-junk.eml", {L"base64 body of junk", L"Hostile", L"2026/11/02 09:15"}},
      {std::wstring(kDeepFolderPath) + L"\\deep.eml", {L"deep down", L"Hostile", L"2026/11/02 09:15"}},
  };
  std::map<std::wstring, std::vector<std::wstring>> shown;
  for (const HostileMessage& message : HostileMessages()) {
    std::string body;
    const MessageHeaders headers = ParseHeaders(message.bytes, &body);
    shown[message.path] = {ListedSubject(headers), ListedSender(headers), ListedDate(headers)};
    // Tabs and line breaks are allowed in the preview, but no other control character.
    EXPECT_FALSE(HasControlCharacter(PreviewText(headers, body), true)) << message.path;
  }
  EXPECT_EQ(shown, expected);
}

TEST(HostileMail, TheMutatorGivesTheSameMessagesForTheSameSeed) {
  const std::vector<std::string> sources = {"From: a@example.jp\r\nSubject: one\r\n\r\nbody\r\n",
                                            "Subject: =?UTF-8?B?6KaL?=\r\n\r\ntwo\r\n"};
  // Two mutators with seed 7 must produce the same sequence, and the one with seed 8 must produce
  // a different one.
  MailMutator first(sources, 7), again(sources, 7), other(sources, 8);
  int differing = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string message = first.Next();
    EXPECT_EQ(again.Next(), message);
    if (other.Next() != message) ++differing;
    const MessageHeaders headers = ParseHeaders(message, nullptr);
    // The listed texts may hold no control character at all, tabs and line breaks included.
    EXPECT_FALSE(HasControlCharacter(ListedSubject(headers) + ListedSender(headers) + ListedDate(headers), false))
        << Hex(message);
  }
  // More than 150 of 200 messages must differ between the two seeds, not merely one.
  EXPECT_GT(differing, 150);
}

// A store made on disk for one test and removed after it.
class ScratchStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last mailbox has no code page 932 name; an ASSERT failing in SetUp stops the test before
    // its body runs.
    for (const wchar_t* folder : {L"太郎", L"太郎\\受信箱", L"太郎\\受信箱\\プロジェクト", L"太郎\\アーカイブ", L"한국"}) {
      ASSERT_TRUE(scratch_.MakeFolder(folder)) << ToUtf8(folder);
    }
  }
  // Returns "(missing)" when the file cannot be opened, for instance after it has been moved away;
  // a single read of up to 256 bytes covers the short messages these tests write.
  std::string Read(const std::wstring& path) const {
    const UniqueFile file(
        CreateFileW(scratch_.PathOf(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "(missing)";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr);
    return std::string(buffer, read);
  }

  const ScratchDirectory scratch_{L"sandbox-model"};
  // Members are initialised in declaration order, so scratch_ exists before root_ takes its path.
  const std::wstring root_ = scratch_.path();
};

TEST_F(ScratchStore, FolderIdentifiersAreMailboxNameBackslashAndPathInCodePage932) {
  const MailStore store(root_);
  std::vector<std::string> ids;
  for (const MailFolder& folder : store.folders()) ids.push_back(Hex(folder.id));
  // 太郎\ ; 太郎\受信箱 ; 太郎\受信箱\プロジェクト ; 太郎\アーカイブ. The Korean mailbox has no
  // code page 932 name and is not shown.
  const std::vector<std::string> expected = {
      "91 BE 98 59 5C",
      "91 BE 98 59 5C 8E F3 90 4D 94 A0",
      "91 BE 98 59 5C 8E F3 90 4D 94 A0 5C 83 76 83 8D 83 57 83 46 83 4E 83 67",
      "91 BE 98 59 5C 83 41 81 5B 83 4A 83 43 83 75",
  };
  EXPECT_EQ(ids, expected);
  // FindFolder takes the identifier in code page 932 bytes, not as wide text.
  const MailFolder* project = store.FindFolder(ToAnsi(L"太郎\\受信箱\\プロジェクト"));
  ASSERT_NE(project, nullptr);
  // The mailbox identifier keeps its trailing backslash.
  EXPECT_EQ(project->mailboxId, ToAnsi(L"太郎\\"));
  EXPECT_EQ(project->displayName, L"プロジェクト");
}

TEST_F(ScratchStore, AMoveIsOneRenameAndNeverReplacesAMessageOfTheSameName) {
  ASSERT_TRUE(scratch_.Write(L"太郎\\受信箱\\0001.eml", "Subject: one\r\n\r\n"));
  ASSERT_TRUE(scratch_.Write(L"太郎\\受信箱\\0002.eml", "Subject: two\r\n\r\n"));
  ASSERT_TRUE(scratch_.Write(L"太郎\\アーカイブ\\0002.eml", "Subject: older two\r\n\r\n"));
  const MailStore store(root_);
  const MailFolder* inbox = store.FindFolder(ToAnsi(L"太郎\\受信箱"));
  const MailFolder* archive = store.FindFolder(ToAnsi(L"太郎\\アーカイブ"));
  ASSERT_TRUE(inbox != nullptr && archive != nullptr);

  // The outcomes come back in the order of the names given.
  const std::vector<MoveOutcome> outcomes = store.MoveMessages(*inbox, {L"0001.eml", L"0002.eml"}, *archive);

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].moved);
  EXPECT_FALSE(outcomes[1].moved);
  // The name already taken in the archive makes the second move fail with ERROR_ALREADY_EXISTS,
  // and neither file of that name changes.
  EXPECT_EQ(outcomes[1].error, static_cast<unsigned long>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Read(L"太郎\\受信箱\\0001.eml"), "(missing)");
  EXPECT_EQ(Read(L"太郎\\アーカイブ\\0001.eml"), "Subject: one\r\n\r\n");
  EXPECT_EQ(Read(L"太郎\\受信箱\\0002.eml"), "Subject: two\r\n\r\n");
  EXPECT_EQ(Read(L"太郎\\アーカイブ\\0002.eml"), "Subject: older two\r\n\r\n");
}

TEST_F(ScratchStore, IdentifiersAreComparedByteForByteAndAFolderGoneFromDiskIsSeen) {
  ASSERT_TRUE(scratch_.Write(L"Box.eml", ""));  // a file beside the mailboxes is no mailbox
  ASSERT_TRUE(scratch_.MakeFolder(L"Box"));
  ASSERT_TRUE(scratch_.MakeFolder(L"Box\\Archive"));
  const MailStore store(root_);
  // Box.eml is a file, so only the folders count as the mailbox and its child.
  EXPECT_NE(store.FindFolder("Box\\Archive"), nullptr);
  EXPECT_EQ(store.FindFolder("Box\\archive"), nullptr);
  // A different case or a forward slash finds nothing, because identifiers are compared as bytes.
  EXPECT_EQ(store.FindFolder("Box/Archive"), nullptr);
  RemoveDirectoryW(scratch_.PathOf(L"Box\\Archive").c_str());
  // The store still lists the folder after it is removed from disk, so FindFolder succeeds here,
  // while ExistsOnDisk reports that it is gone.
  EXPECT_FALSE(store.ExistsOnDisk(*store.FindFolder("Box\\Archive")));
}

// The selection as ranges against the plainest model of it, one flag a row, through long runs of
// the changes the list makes: whole ranges on and off, one row flipped, rows cut off the end, rows
// added in any order.
TEST(RowSelection, AnswersAsOneFlagARowWouldThroughEveryChange) {
  constexpr int kRows = 48;
  // A fixed seed makes every run replay the same changes, so a failure can be repeated.
  std::mt19937 random(20261213);
  // pick(below) gives a number from 0 to below - 1.
  auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (int run = 0; run < 200; ++run) {
    RowSelection selection;
    std::vector<bool> flags(kRows, false);
    int rows = kRows;
    for (int change = 0; change < 60; ++change) {
      // a and b range from -1 to rows, so a range may start before row 0 or end one past the last
      // row.
      const int a = pick(rows + 2) - 1, b = pick(rows + 2) - 1;  // now and then out of range
      const int first = std::min(a, b), last = std::max(a, b);
      const auto each = [&](bool on) {
        // The model applies only the part of a range that lies within the current rows.
        for (int row = std::max(first, 0); row <= last && row < rows; ++row) flags[static_cast<size_t>(row)] = on;
      };
      switch (pick(7)) {
        case 0:
          // Select and SelectOnly get their end clamped to the last row, while Deselect is passed
          // the raw range.
          selection.Select(first, std::min(last, rows - 1));
          each(true);
          break;
        case 1:
          selection.Deselect(first, last);
          each(false);
          break;
        case 2:
          selection.SelectOnly(first, std::min(last, rows - 1));
          std::fill(flags.begin(), flags.end(), false);
          each(true);
          break;
        case 3:
          if (first >= 0 && first < rows) {
            selection.Toggle(first);
            flags[static_cast<size_t>(first)] = !flags[static_cast<size_t>(first)];
          }
          break;
        case 4:
          selection.Clear();
          std::fill(flags.begin(), flags.end(), false);
          break;
        case 5:
          // Cuts 0 to 3 rows off the end and never leaves fewer than one; the model clears the
          // flags of the rows that are gone.
          rows = std::max(1, rows - pick(4));
          selection.Truncate(rows);
          std::fill(flags.begin() + rows, flags.end(), false);
          break;
        case 6: {
          std::vector<int> some;
          // Rows come in any order and may repeat.
          for (int n = pick(8); n > 0; --n) some.push_back(pick(rows));
          selection.SelectEach(some);
          for (int row : some) flags[static_cast<size_t>(row)] = true;
          break;
        }
      }
      std::vector<int> expected;
      for (int row = 0; row < kRows; ++row) {
        if (flags[static_cast<size_t>(row)]) expected.push_back(row);
      }
      ASSERT_EQ(selection.Rows(), expected) << "run " << run << ", change " << change;
      ASSERT_EQ(selection.Count(), static_cast<int>(expected.size()));
      // Rows -1 and kRows, just outside the range, must never be contained.
      for (int row = -1; row <= kRows; ++row) {
        const bool on = row >= 0 && row < kRows && flags[static_cast<size_t>(row)];
        ASSERT_EQ(selection.Contains(row), on) << "row " << row;
        const auto next = std::upper_bound(expected.begin(), expected.end(), row);
        // NextAfter must give the first selected row above the given one (upper_bound), or -1 if
        // there is none.
        ASSERT_EQ(selection.NextAfter(row), next == expected.end() ? -1 : *next) << "after row " << row;
        const auto below = std::lower_bound(expected.begin(), expected.end(), row);
        // PreviousBefore must give the last selected row below the given one, the element before
        // lower_bound, or -1 if there is none.
        ASSERT_EQ(selection.PreviousBefore(row), below == expected.begin() ? -1 : *(below - 1)) << "before row " << row;
      }
    }
  }
}

// A row taken out of a whole big folder's selection and put back, then the rows cut off the end.
TEST(RowSelection, ARowTakenOutOfAWholeFolderAndPutBack) {
  RowSelection selection;
  selection.Select(0, 99'999);
  // The second range lies inside the first, so the count stays 100,000 rather than growing by 11.
  selection.Select(50'000, 50'010);
  EXPECT_EQ(selection.Count(), 100'000);
  // Toggling a selected row inside a range removes it and splits the range, so the next row after
  // 69,999 becomes 70,001.
  selection.Toggle(70'000);
  EXPECT_EQ(selection.Count(), 99'999);
  EXPECT_EQ(selection.NextAfter(69'999), 70'001);
  EXPECT_EQ(selection.PreviousBefore(70'001), 69'999);
  // Toggling it back must rejoin the range so that 70,000 is found again.
  selection.Toggle(70'000);
  EXPECT_EQ(selection.NextAfter(69'999), 70'000);
  // Truncating to 10 rows keeps only rows 0 through 9.
  selection.Truncate(10);
  EXPECT_EQ(selection.Rows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
