#include "sandbox/mail/MailDate.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

int MonthOf(const char* name) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  char lower[4] = {};
  for (int i = 0; i < 3 && name[i] != '\0'; ++i) {
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(lower, kMonths[i]) == 0) return i + 1;
  }
  return 0;
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Minutes east of UTC for "+0900", "-0500", "GMT" and the old American zone names; an unknown
// or missing zone counts as UTC.
int ZoneOffsetMinutes(const char* zone) {
  if ((zone[0] == '+' || zone[0] == '-') && std::strlen(zone) >= 5) {
    for (int i = 1; i <= 4; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(zone[i]))) return 0;
    }
    const int minutes = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 60 + (zone[3] - '0') * 10 + (zone[4] - '0');
    return zone[0] == '-' ? -minutes : minutes;
  }
  static const struct {
    const char* name;
    int hours;
  } kZones[] = {{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const auto& known : kZones) {
    if (std::strcmp(zone, known.name) == 0) return known.hours * 60;
  }
  return 0;
}

}  // namespace

long long MailDateSortKey(const std::string& date) {
  const size_t comma = date.find(',');
  const std::string text = comma == std::string::npos ? date : date.substr(comma + 1);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {};
  char zone[8] = {};
  int consumed = 0;
  if (std::sscanf(text.c_str(), " %d %3s %d %d:%d%n", &day, month, &year, &hour, &minute, &consumed) != 5) {
    return kUndated;
  }
  const char* rest = text.c_str() + consumed;
  int more = 0;
  if (std::sscanf(rest, ":%d%n", &second, &more) == 1) rest += more;
  std::sscanf(rest, " %7s", zone);
  const int monthNumber = MonthOf(month);
  if (monthNumber == 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 0) {
    return kUndated;
  }
  if (year < 50) year += 2000;  // two-digit years, as old mail writes them
  else if (year < 1000) year += 1900;
  const long long local = DaysFromCivil(year, monthNumber, day) * 86400 + hour * 3600 + minute * 60 + second;
  return local - ZoneOffsetMinutes(zone) * 60LL;
}
