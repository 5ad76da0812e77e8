/*
 * Builds each hostile message in memory as a path below the target folder plus its exact bytes,
 * and writes nothing itself. Most messages keep a readable From, Subject and Date from Header, so
 * that each one breaks only in the part it is named for.
 */
#include "sandbox/testmail/HostileMail.h"

#include <random>

namespace {

constexpr size_t kHugeBodyBytes = 20 * 1024 * 1024;
constexpr size_t kLongHeaderCharacters = 8000;

// A plain header a list can show, so that what breaks is only the part a message is named for.
std::string Header(const std::string& subject) {
  return "From: Hostile <hostile@example.jp>\r\nSubject: " + subject +
         "\r\nDate: Mon, 02 Nov 2026 09:15:00 +0900\r\n";
}

std::string RandomBytes(size_t count, unsigned seed) {
  // The seed is fixed, and mt19937's sequence is set by the standard, so binary-junk.eml holds the
  // same 4096 bytes on every run.
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string HugeBody() {
  std::string body;
  // The loop stops at the first line that reaches the bound, so it overshoots by less than one
  // 68-byte line. 20,971,520 bytes take 308,405 lines, which is 20,971,540 bytes and stays inside
  // the reserved slack.
  body.reserve(kHugeBodyBytes + 64);
  const std::string line = "0123456789 The quick brown fox jumps over the lazy dog. 0123456789\r\n";
  while (body.size() < kHugeBodyBytes) body += line;
  return body;
}

// Bytes of a literal, NULs included.
template <size_t N>
std::string Literal(const char (&text)[N]) {
  // N - 1 drops only the terminating NUL. Giving the length keeps the embedded NULs, where a
  // constructor taking a plain pointer would stop at the first one.
  return std::string(text, N - 1);
}

std::string Repeated(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

}  // namespace

// This is 深い followed by d1 to d12, thirteen levels below the folder written to.
const wchar_t kDeepFolderPath[] = L"深い\\d1\\d2\\d3\\d4\\d5\\d6\\d7\\d8\\d9\\d10\\d11\\d12";

std::vector<HostileMessage> HostileMessages() {
  // UTF-8 bytes written out, since the narrow literals of this program are code page 932.
  const std::string kanjiSubject = "\xE4\xBB\xB6\xE5\x90\x8D";  // 件名
  // huge-subject repeats the two-kanji subject 4000 times, giving 8000 characters or 24,000 UTF-8
  // bytes. huge-header-line repeats a 7-byte unit 149,796 times, giving 1,048,572 bytes. The deep
  // message's path is built from kDeepFolderPath, so the two cannot disagree.
  return {
      {L"empty.eml", ""},
      {L"binary-junk.eml", RandomBytes(4096, 14)},
      {L"no-header.eml", "Just some text that someone saved as mail.\r\nNo field, no blank line.\r\n"},
      {L"huge-body.eml", Header("20 MB body") + "\r\n" + HugeBody()},
      {L"huge-subject.eml",
       Header(Repeated(kanjiSubject, kLongHeaderCharacters / 2)) + "\r\nbody\r\n"},
      // A To line of 1 MB that starts an encoded word at every seventh byte and never ends one.
      {L"huge-header-line.eml",
       Header("a To line of 1 MB") + "To: " + Repeated("=?x?B?x", 1024 * 1024 / 7) + "\r\n\r\nbody\r\n"},
      {L"nul-in-headers.eml",
       Literal("From: Nul\0Name <nul@example.jp>\r\nSubject: before\0after\r\n"
               "Date: Mon, 02 Nov 2026 09:15:00 +0900\r\n\r\nbody with a \0 NUL\r\n")},
      {L"control-bytes.eml",
       Header("bell\x07 escape\x1B delete\x7F =?utf-8?q?c1=C2=85_nul=00?=") +
           "\r\ntab\tstays, form feed\x0C goes\r\n"},
      {L"broken-encoded-words.eml",
       "From: =?UTF-8?X?abc?= <broken@example.jp>\r\n"
       "Subject: =?UTF-8?B?***?= =?UTF-8?Q?=ZZ?= =?ISO-2022-JP?B?GyRCM\r\n"
       "Date: Mon, 02 Nov 2026 09:15:00 +0900\r\n\r\nbody\r\n"},
      {L"unknown-charset.eml",
       "From: =?x-klingon?B?cUlq?= <klingon@example.jp>\r\nSubject: =?x-klingon?Q?Qapla'?=\r\n"
       "Date: Mon, 02 Nov 2026 09:15:00 +0900\r\nContent-Type: text/plain; charset=x-klingon\r\n\r\n"
       "tlhIngan Hol\r\n"},
      {L"cut-in-a-character.eml", Header("cut \xE4\xBB") + "\r\n\x1B$B$3"},
      {L"bad-date.eml",
       "From: date@example.jp\r\nSubject: date out of range\r\nDate: 99 Nov 99999999999 25:61\r\n\r\nbody\r\n"},
      {L"base64-junk.eml",
       Header("base64 body of junk") + "Content-Transfer-Encoding: base64\r\n\r\nAAECAwQFBgcICQ==\r\n"},
      {std::wstring(kDeepFolderPath) + L"\\deep.eml", Header("deep down") + "\r\nat the bottom\r\n"},
  };
}
