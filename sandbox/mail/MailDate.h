#pragma once
#include <climits>
#include <string>

// A message's Date field as the writer wrote it: the writer's date and time, and its zone.
struct MailDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int zoneMinutes = 0;  // east of UTC
};

// The one reading of a Date field, which both the list's date column and its order come from, so
// that they never disagree: "[Mon,] 02 Nov 2026 09:15[:00] [+0900]". What comes before the first
// comma is skipped; the blanks between the parts may be left out. The day has 1 or 2 digits, the
// month 3 letters in any case, the year 2 to 4 digits (old years read as RFC 5322 reads them),
// hours and minutes 1 or 2. The seconds, after a colon, may be 60, a leap second, and no more. Any
// zone but "+0900", "-0500" or an old American name ("EST") counts as UTC. False for no date.
bool ReadMailDate(const std::string& field, MailDate* date);

// The sort key of a message's Date field: seconds since 1970-01-01 00:00 UTC, its zone applied;
// kUndated when the field does not read as a date.
constexpr long long kUndated = LLONG_MIN;
long long MailDateSortKey(const std::string& field);
