#pragma once
#include <string>

// What the message list shows of one message, read from its header alone.
struct MailSummary {
  std::wstring fileName;  // the message's identity
  std::wstring subject;
  std::wstring sender;
  std::wstring date;
  long long sortKey = 0;  // see MailDateSortKey
};
