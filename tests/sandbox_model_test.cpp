// The sandbox client's mail model: what a message list shows from real mail headers, the host
// identifiers of folders on disk, and moves that never lose or duplicate a message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/MailMessage.h"
#include "sandbox/MailStore.h"
#include "sandbox/TextCodec.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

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
    EXPECT_EQ(DecodeHeaderValue(c.raw), std::wstring(c.shown)) << c.raw;
  }
}

TEST(MailHeaders, FoldedFieldsAreUnfoldedAndTheBodyFollowsTheBlankLine) {
  std::string body;
  const MessageHeaders headers = ParseHeaders(
      "From: a@example.jp\r\nSubject: =?UTF-8?B?6KaL?=\r\n =?UTF-8?B?56mN5pu4?=\r\n"
      "content-transfer-encoding: base64\r\n\r\n44GT44KT44Gr44Gh44GvCg==\r\n",
      &body);
  ASSERT_NE(headers.Find("SUBJECT"), nullptr);
  EXPECT_EQ(DecodeHeaderValue(*headers.Find("Subject")), L"見積書");
  EXPECT_EQ(body, "44GT44KT44Gr44Gh44GvCg==\r\n");
  EXPECT_EQ(DecodeBody(headers, body), L"こんにちは\n");  // no charset: UTF-8 recognised
}

TEST(MailHeaders, BodiesAreReadInTheirTransferEncodingAndCharset) {
  std::string body;
  const MessageHeaders jis = ParseHeaders(
      "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n\x1B$B=PD%\x1B(B\r\nok\r\n", &body);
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
  for (const auto& date : dates) EXPECT_EQ(FormatMailDate(date.date), date.shown) << date.date;
}

// A store made on disk for one test and removed after it.
class ScratchStore : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"sandbox-model-" + std::to_wstring(GetCurrentProcessId());
    DeleteDirectoryTree(root_);
    for (const wchar_t* directory : {L"", L"\\太郎", L"\\太郎\\受信箱", L"\\太郎\\受信箱\\プロジェクト",
                                     L"\\太郎\\アーカイブ", L"\\한국"}) {
      CreateDirectoryW((root_ + directory).c_str(), nullptr);
    }
  }
  void TearDown() override { DeleteDirectoryTree(root_); }

  void Write(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW((root_ + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::string Read(const std::wstring& path) {
    HANDLE file = CreateFileW((root_ + path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
  }
  std::wstring root_;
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
  const MailFolder* project = store.FindFolder(ToAnsi(L"太郎\\受信箱\\プロジェクト"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->mailboxId, ToAnsi(L"太郎\\"));
  EXPECT_EQ(project->displayName, L"プロジェクト");
}

TEST_F(ScratchStore, AMoveIsOneRenameAndNeverReplacesAMessageOfTheSameName) {
  Write(L"\\太郎\\受信箱\\0001.eml", "Subject: one\r\n\r\n");
  Write(L"\\太郎\\受信箱\\0002.eml", "Subject: two\r\n\r\n");
  Write(L"\\太郎\\アーカイブ\\0002.eml", "Subject: older two\r\n\r\n");
  const MailStore store(root_);
  const MailFolder* inbox = store.FindFolder(ToAnsi(L"太郎\\受信箱"));
  const MailFolder* archive = store.FindFolder(ToAnsi(L"太郎\\アーカイブ"));
  ASSERT_TRUE(inbox != nullptr && archive != nullptr);

  const std::vector<MoveOutcome> outcomes = store.MoveMessages(*inbox, {L"0001.eml", L"0002.eml"}, *archive);

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].moved);
  EXPECT_FALSE(outcomes[1].moved);
  EXPECT_EQ(outcomes[1].error, static_cast<unsigned long>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Read(L"\\太郎\\受信箱\\0001.eml"), "(missing)");
  EXPECT_EQ(Read(L"\\太郎\\アーカイブ\\0001.eml"), "Subject: one\r\n\r\n");
  EXPECT_EQ(Read(L"\\太郎\\受信箱\\0002.eml"), "Subject: two\r\n\r\n");
  EXPECT_EQ(Read(L"\\太郎\\アーカイブ\\0002.eml"), "Subject: older two\r\n\r\n");
}

TEST_F(ScratchStore, IdentifiersAreComparedByteForByteAndAFolderGoneFromDiskIsSeen) {
  Write(L"\\Box.eml", "");  // a file beside the mailboxes is no mailbox
  CreateDirectoryW((root_ + L"\\Box").c_str(), nullptr);
  CreateDirectoryW((root_ + L"\\Box\\Archive").c_str(), nullptr);
  const MailStore store(root_);
  EXPECT_NE(store.FindFolder("Box\\Archive"), nullptr);
  EXPECT_EQ(store.FindFolder("Box\\archive"), nullptr);
  EXPECT_EQ(store.FindFolder("Box/Archive"), nullptr);
  RemoveDirectoryW((root_ + L"\\Box\\Archive").c_str());
  EXPECT_FALSE(store.ExistsOnDisk(*store.FindFolder("Box\\Archive")));
}

}  // namespace
