// The sandbox client's big folders: the list's order by date, rows leaving after a move and the
// row selected then, headers read without the body, a huge message cut for the preview, and the
// reader thread handing over every row of a folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/mail/MailDate.h"
#include "sandbox/mail/MailMessage.h"
#include "sandbox/store/FolderReader.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/store/MessageList.h"
#include "sandbox/store/ShownFolder.h"
#include "sandbox/testmail/GeneratedMail.h"
#include "tests/support/MessageWindow.h"
#include "tests/support/ScratchDirectory.h"

namespace {

TEST(MailDates, SortKeysAreSecondsSince1970InUtc) {
  const struct {
    const char* date;
    long long key;
  } cases[] = {
      {"Mon, 02 Nov 2026 09:15:00 +0900", 1793578500},
      {"2 Nov 2026 09:15 +0900", 1793578500},  // no weekday, no seconds
      {"Wed, 11 Nov 2026 02:30:00 GMT", 1794364200},
      {"Tue, 1 Jul 2003 10:52:37 +0200", 1057049557},
      {"31 Dec 99 23:59:59 EST", 946702799},  // a two-digit year and an old zone name
      {"1 jan 1970 00:00 +0000", 0},
      {"yesterday", kUndated},
      {"", kUndated},
      {"02 Foo 2026 09:15:00 +0900", kUndated},
      {"32 Nov 2026 09:15 +0900", kUndated},
  };
  for (const auto& c : cases) EXPECT_EQ(MailDateSortKey(c.date), c.key) << c.date;
}

// The list's date column and its order read a field the same way: a field shown as written sorts
// with the undated, a field shown as a date sorts by it. Where two older readings differed, the
// stricter one holds.
const struct {
  const char* field;
  const wchar_t* shown;
  long long key;
} kReadOnce[] = {
    {"02 Nov 2026 09:15:59 +0900", L"2026/11/02 09:15", 1793578559},
    {"02 Nov 2026 09:15:60 +0900", L"2026/11/02 09:15", 1793578560},  // a leap second
    {"02 Nov 2026 09:15:61 +0900", L"02 Nov 2026 09:15:61 +0900", kUndated},
    {"02 Nov 2026 09:15: 99 +0900", L"02 Nov 2026 09:15: 99 +0900", kUndated},
    {"2 Nov 5 09:15", L"2 Nov 5 09:15", kUndated},  // a one-digit year
    {"2 Nov 05 09:15", L"2005/11/02 09:15", 1130922900},
    {"02 Nov 049 09:15 +0000", L"1949/11/02 09:15", -636302700},      // three digits count from 1900
    {"02 Nov 0050 09:15 +0000", L"0050/11/02 09:15", -60562910700},   // four digits are as written
    {"02Nov2026 09:15 +0900", L"2026/11/02 09:15", 1793578500},       // blanks may be left out
    {"002 Nov 2026 09:15", L"002 Nov 2026 09:15", kUndated},
    {"02 Nov 20260 09:15", L"02 Nov 20260 09:15", kUndated},
    {"02 Nov +2026 09:15", L"02 Nov +2026 09:15", kUndated},
    {"02 Nov 2026 009:15", L"02 Nov 2026 009:15", kUndated},
    {"02 Nov 2026 -1:15", L"02 Nov 2026 -1:15", kUndated},
    {"02 Nov 2026 09: 15", L"02 Nov 2026 09: 15", kUndated},
    {"02 Nov 2026 09:015", L"02 Nov 2026 09:015", kUndated},
    {"Mon,\v02 Nov 2026 09:15", L"Mon,\xFFFD" L"02 Nov 2026 09:15", kUndated},
};

TEST(MailDates, AFieldIsShownAndSortedFromOneReading) {
  for (const auto& c : kReadOnce) {
    EXPECT_EQ(FormatMailDate(c.field), c.shown) << c.field;
    EXPECT_EQ(MailDateSortKey(c.field), c.key) << c.field;
  }
}

MailSummary Row(const wchar_t* fileName, const char* date) {
  MailSummary row;
  row.fileName = fileName;
  row.sortKey = MailDateSortKey(date);
  return row;
}

TEST(MessageLists, OldestFirstUndatedBeforeAllAndEqualDatesByName) {
  MessageList list;
  list.Append({Row(L"c.eml", "Wed, 11 Nov 2026 02:30:00 +0000"), Row(L"b.eml", "no date"),
               Row(L"a.eml", "Wed, 11 Nov 2026 10:00:00 +0900"),  // an hour before c.eml
               Row(L"e.eml", "Mon, 02 Nov 2026 09:15:00 +0900"), Row(L"d.eml", "Mon, 02 Nov 2026 09:15:00 +0900"),
               Row(L"a0.eml", "")});
  list.SortByDate();
  EXPECT_EQ(list.FileNames(),
            (std::vector<std::wstring>{L"a0.eml", L"b.eml", L"d.eml", L"e.eml", L"a.eml", L"c.eml"}));
}

// The rows of the fields above, r00.eml for the first: those shown as written come first, by file
// name, then the dates, oldest first.
TEST(MessageLists, FieldsShownAsWrittenComeFirstAndDatesInOrder) {
  std::vector<MailSummary> rows;
  for (size_t i = std::size(kReadOnce); i-- > 0;) {
    const std::wstring name = (i < 10 ? L"r0" : L"r") + std::to_wstring(i) + L".eml";
    rows.push_back(Row(name.c_str(), kReadOnce[i].field));
  }
  MessageList list;
  list.Append(rows);
  list.SortByDate();
  EXPECT_EQ(list.FileNames(),
            (std::vector<std::wstring>{L"r02.eml", L"r03.eml", L"r04.eml", L"r09.eml", L"r10.eml", L"r11.eml",
                                       L"r12.eml", L"r13.eml", L"r14.eml", L"r15.eml", L"r16.eml", L"r07.eml",
                                       L"r06.eml", L"r05.eml", L"r08.eml", L"r00.eml", L"r01.eml"}));
}

TEST(MessageLists, MovedRowsLeaveAndTheOthersKeepTheirOrder) {
  const std::vector<MailSummary> rows = {Row(L"1.eml", ""), Row(L"2.eml", ""), Row(L"3.eml", ""),
                                         Row(L"4.eml", ""), Row(L"5.eml", ""), Row(L"6.eml", "")};
  const struct {
    std::vector<size_t> leaving;
    std::vector<std::wstring> left;
  } cases[] = {
      {{1, 3}, {L"1.eml", L"3.eml", L"5.eml", L"6.eml"}},
      {{0}, {L"2.eml", L"3.eml", L"4.eml", L"5.eml", L"6.eml"}},
      {{4, 5}, {L"1.eml", L"2.eml", L"3.eml", L"4.eml"}},
      {{0, 1, 2, 3, 4, 5}, {}},
      {{}, {L"1.eml", L"2.eml", L"3.eml", L"4.eml", L"5.eml", L"6.eml"}},
  };
  for (const auto& c : cases) {
    MessageList list;
    list.Append(rows);
    list.RemoveRows(c.leaving);
    EXPECT_EQ(list.FileNames(), c.left) << c.leaving.size() << " leaving";
  }
  MessageList list;
  list.Append(rows);
  list.RemoveRows({1});
  EXPECT_EQ(list.RowOf(L"5.eml"), 3);
  EXPECT_EQ(list.RowOf(L"2.eml"), -1);
}

// After a move the list goes on with the message that followed the last selected row, else with
// the nearest unselected one above it, and the row is counted among the rows left.
TEST(MessageLists, AMoveSelectsTheRowAfterTheSelectionOrElseTheNearestAbove) {
  const std::vector<MailSummary> rows = {Row(L"1.eml", ""), Row(L"2.eml", ""), Row(L"3.eml", ""),
                                         Row(L"4.eml", ""), Row(L"5.eml", ""), Row(L"6.eml", "")};
  const struct {
    const char* what;
    std::vector<int> selected;
    std::vector<bool> moved;  // one for each selected row
    int next;
    std::vector<std::wstring> left;
  } cases[] = {
      {"one in the middle", {2}, {true}, 2, {L"1.eml", L"2.eml", L"4.eml", L"5.eml", L"6.eml"}},
      {"the first", {0}, {true}, 0, {L"2.eml", L"3.eml", L"4.eml", L"5.eml", L"6.eml"}},
      {"the last ones", {4, 5}, {true, true}, 3, {L"1.eml", L"2.eml", L"3.eml", L"4.eml"}},
      {"with gaps", {1, 3}, {true, true}, 2, {L"1.eml", L"3.eml", L"5.eml", L"6.eml"}},
      {"with gaps up to the last", {1, 4, 5}, {true, true, true}, 2, {L"1.eml", L"3.eml", L"4.eml"}},
      {"every row", {0, 1, 2, 3, 4, 5}, {true, true, true, true, true, true}, -1, {}},
      {"all but the first", {1, 2, 3, 4, 5}, {true, true, true, true, true}, 0, {L"1.eml"}},
      {"one of two failed", {1, 2}, {true, false}, 2, {L"1.eml", L"3.eml", L"4.eml", L"5.eml", L"6.eml"}},
      {"the last failed", {3, 5}, {true, false}, 3, {L"1.eml", L"2.eml", L"3.eml", L"5.eml", L"6.eml"}},
      {"none moved", {2, 3}, {false, false}, 4, {L"1.eml", L"2.eml", L"3.eml", L"4.eml", L"5.eml", L"6.eml"}},
  };
  for (const auto& c : cases) {
    MessageList list;
    list.Append(rows);
    std::vector<MoveOutcome> outcomes;
    for (size_t i = 0; i < c.selected.size(); ++i) {
      const unsigned long error = c.moved[i] ? 0 : ERROR_ALREADY_EXISTS;
      outcomes.push_back({list.at(static_cast<size_t>(c.selected[i])).fileName, c.moved[i], error});
    }
    EXPECT_EQ(RemoveMovedRows(list, c.selected, outcomes), c.next) << c.what;
    EXPECT_EQ(list.FileNames(), c.left) << c.what;
  }
}

// A folder made on disk for one test and removed after it.
class ScratchFolder : public ::testing::Test {
 protected:
  MailFolder Folder() const { return MailFolder{"Box", "Box\\", L"Box", directory_, 0}; }

  const ScratchDirectory scratch_{L"sandbox-folder"};
  const std::wstring directory_ = scratch_.path();
};

TEST_F(ScratchFolder, AHeaderIsReadUpToItsCapAndNoFurther) {
  const std::string filler = "X-Filler: " + std::string(998, 'x') + "\r\n";  // 1,010 bytes a line
  std::string early, late;
  for (int i = 0; i < 10; ++i) early += filler;
  for (int i = 0; i < 70; ++i) late += filler;  // 70,700 bytes: past the cap
  ASSERT_TRUE(scratch_.Write(L"early.eml", early + "Subject: seen\r\n\r\nbody\r\n"));
  ASSERT_TRUE(scratch_.Write(L"late.eml", late + "Subject: never read\r\n\r\nbody\r\n"));
  MailSummary summary;
  ASSERT_TRUE(ReadMessageSummary(directory_, L"early.eml", &summary));
  EXPECT_EQ(summary.subject, L"seen");
  ASSERT_TRUE(ReadMessageSummary(directory_, L"late.eml", &summary));
  EXPECT_EQ(summary.subject, L"(件名なし)");  // the subject past the cap is never read
  EXPECT_FALSE(ReadMessageSummary(directory_, L"gone.eml", &summary));
}

TEST_F(ScratchFolder, AHugeMessageShowsItsFirstPartWithANote) {
  const std::string line = std::string(78, 'a') + "\r\n";
  std::string body;
  while (body.size() < 3 * 1024 * 1024) body += line;
  ASSERT_TRUE(scratch_.Write(L"huge.eml", "Subject: huge\r\n\r\n" + body));
  ASSERT_TRUE(scratch_.Write(L"small.eml", "Subject: small\r\n\r\nhello\r\n"));
  const MailStore store(directory_);
  const std::wstring huge = store.ReadMessageText(Folder(), L"huge.eml");
  EXPECT_EQ(huge.find(L"(大きなメールのため、最初の 128 KB だけを表示しています)\r\n\r\nSubject: huge\r\n"), 0u);
  EXPECT_LT(huge.size(), 140u * 1024);
  EXPECT_EQ(store.ReadMessageText(Folder(), L"small.eml"), L"Subject: small\r\n\r\nhello\r\n");
}

// Pumps this thread's messages until the reader is done, as the window does.
std::vector<MailSummary> ReadAll(FolderReader& reader, HWND window, int* nudges) {
  std::vector<MailSummary> rows;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
    MSG message;
    if (!GetMessageW(&message, window, 0, 0)) break;
    ++*nudges;
    const bool finished = reader.finished();
    for (MailSummary& row : reader.TakeRead()) rows.push_back(std::move(row));
    if (finished) break;
  }
  return rows;
}

TEST_F(ScratchFolder, TheReaderHandsOverEveryRowOnceAndKnowsTheTotal) {
  std::wstring problem;
  ASSERT_TRUE(WriteGeneratedMessages(directory_, 1500, &problem)) << problem;
  ASSERT_TRUE(scratch_.Write(L"notes.txt", "not a message"));
  const MessageWindow window;
  FolderReader reader(directory_, [w = window.handle] { return PostMessageW(w, WM_APP, 0, 0) != 0; });
  int nudges = 0;
  const std::vector<MailSummary> rows = ReadAll(reader, window.handle, &nudges);
  EXPECT_TRUE(reader.finished());
  EXPECT_EQ(reader.total(), 1500u);
  ASSERT_EQ(rows.size(), 1500u);
  EXPECT_GE(nudges, 1);
  EXPECT_EQ(rows.front().fileName, L"g000001.eml");
  EXPECT_EQ(rows.front().subject, L"Generated message 000001");
  EXPECT_EQ(rows.front().date, L"2026/10/01 00:00");
  EXPECT_EQ(rows.back().fileName, L"g001500.eml");
  EXPECT_EQ(rows.back().date, L"2026/10/01 04:09");  // 14,990 seconds later
  for (size_t i = 1; i < rows.size(); ++i) ASSERT_LT(rows[i - 1].sortKey, rows[i].sortKey) << i;
}

TEST_F(ScratchFolder, AReaderStoppedMidwayEndsWithoutHandingOverMore) {
  std::wstring problem;
  ASSERT_TRUE(WriteGeneratedMessages(directory_, 3000, &problem)) << problem;
  const MessageWindow window;
  auto reader = std::make_unique<FolderReader>(directory_,
                                               [w = window.handle] { return PostMessageW(w, WM_APP, 0, 0) != 0; });
  reader.reset();  // as when the user picks another folder at once: it must return, not hang
  MSG message;
  while (PeekMessageW(&message, window.handle, 0, 0, PM_REMOVE)) {
  }
  EXPECT_FALSE(PeekMessageW(&message, window.handle, 0, 0, PM_REMOVE));
}

}  // namespace
