#include "sandbox/testmail/GeneratedMail.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "sandbox/base/Handles.h"
#include "sandbox/store/MailStore.h"

namespace {

// Ten seconds apart from 1 October 2026: up to 300,000 of them come before the sample store's
// mail, each in name order.
std::string MessageText(int number) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const long long seconds = (number - 1) * 10LL;
  int day = static_cast<int>(seconds / 86400);
  int month = 9;  // October, counted from 0
  int year = 2026;
  while (day >= kDays[month]) {
    day -= kDays[month];
    if (++month == 12) {
      month = 0;
      ++year;
    }
  }
  const int secondOfDay = static_cast<int>(seconds % 86400);
  char text[512];
  std::snprintf(text, sizeof text,
                "From: Generator <generator@example.jp>\r\n"
                "To: taro@example.jp\r\n"
                "Subject: Generated message %06d\r\n"
                "Date: %02d %s %d %02d:%02d:%02d +0900\r\n"
                "Message-ID: <g%06d@example.jp>\r\n"
                "Content-Type: text/plain; charset=us-ascii\r\n"
                "\r\n"
                "Body of generated message %06d.\r\n",
                number, day + 1, kMonths[month], year, secondOfDay / 3600, secondOfDay / 60 % 60,
                secondOfDay % 60, number, number);
  return text;
}

// The highest number of the made-up messages already in the directory, 0 when there are none.
int HighestGeneratedNumber(const std::wstring& directory) {
  int highest = 0;
  for (const std::wstring& name : MessageFileNames(directory)) {
    if (name.size() != 11 || name[0] != L'g') continue;
    const int number = static_cast<int>(std::wcstol(name.c_str() + 1, nullptr, 10));
    if (name == GeneratedMessageName(number)) highest = std::max(highest, number);
  }
  return highest;
}

}  // namespace

std::wstring GeneratedMessageName(int number) {
  wchar_t name[32];
  std::swprintf(name, 32, L"g%06d.eml", number);
  return name;
}

// One plain CREATE_NEW and one WriteFile per message. Under Wine nearly all the time goes to
// finding that a new name is not in the folder yet, which costs 0.2 to 0.5 us per file already
// there (a name that is there is found in a few us), so the folder's 10,000th new file costs
// 10,000 times its first however it is written: flags, share modes, NtCreateFile, a handle to
// the folder and a second thread were measured and none was steadily faster; WriteFile and
// CloseHandle are 3 to 5 %.
bool WriteGeneratedMessages(const std::wstring& directory, int count, std::wstring* problem) {
  const int first = HighestGeneratedNumber(directory) + 1;
  for (int number = first; number < first + count; ++number) {
    const std::wstring path = directory + L"\\" + GeneratedMessageName(number);
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (!file) {
      *problem = L"cannot create " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
      return false;
    }
    const std::string text = MessageText(number);
    DWORD written = 0;
    const bool ok = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
                    written == text.size();
    if (!ok) {
      *problem = L"cannot write " + path;
      return false;
    }
  }
  return true;
}
