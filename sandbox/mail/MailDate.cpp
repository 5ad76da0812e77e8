#include "sandbox/mail/MailDate.h"

#include <cstring>

namespace {

bool IsDigitAt(const std::string& text, size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

bool IsLetterAt(const std::string& text, size_t at) {
  if (at >= text.size()) return false;
  const char c = text[at];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void SkipBlanks(const std::string& text, size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t')) ++*at;
}

// A number of 1 to `maxDigits` digits that no further digit follows.
bool ReadNumber(const std::string& text, size_t* at, size_t maxDigits, int* value) {
  size_t digits = 0;
  int number = 0;
  while (digits < maxDigits && IsDigitAt(text, *at)) {
    number = number * 10 + (text[*at] - '0');
    ++*at;
    ++digits;
  }
  if (digits == 0 || IsDigitAt(text, *at)) return false;
  *value = number;
  return true;
}

// Three letters naming a month, any case, that no further letter follows; 0 for none.
int ReadMonth(const std::string& text, size_t* at) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (text.size() - *at < 3 || IsLetterAt(text, *at + 3)) return 0;
  const char name[4] = {LowerAscii(text[*at]), LowerAscii(text[*at + 1]), LowerAscii(text[*at + 2]), '\0'};
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(name, kMonths[i]) == 0) {
      *at += 3;
      return i + 1;
    }
  }
  return 0;
}

// As RFC 5322 reads old years: by how many digits were written.
int FullYear(int year, size_t digits) {
  if (digits == 2) return year + (year < 50 ? 2000 : 1900);
  if (digits == 3) return year + 1900;
  return year;
}

// After the minutes' colon: a number, blanks and a sign allowed before it. The digits are read
// past two only to see a value out of range, which is no date.
bool ReadSeconds(const std::string& text, size_t* at, int* seconds) {
  size_t next = *at + 1;
  SkipBlanks(text, &next);
  const bool negative = next < text.size() && text[next] == '-';
  if (next < text.size() && (text[next] == '+' || text[next] == '-')) ++next;
  if (!IsDigitAt(text, next)) return true;  // no seconds: the rest is not looked at
  int value = 0;
  while (IsDigitAt(text, next)) {
    if (value <= 60) value = value * 10 + (text[next] - '0');
    ++next;
  }
  if (!negative && value > 60) return false;
  *seconds = negative ? -value : value;
  *at = next;
  return true;
}

// Minutes east of UTC for "+0900", "-0500" and the old American zone names; an unknown or missing
// zone counts as UTC.
int ZoneMinutes(const std::string& zone) {
  if (zone.size() >= 5 && (zone[0] == '+' || zone[0] == '-')) {
    for (size_t i = 1; i <= 4; ++i) {
      if (!IsDigitAt(zone, i)) return 0;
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
    if (zone == known.name) return known.hours * 60;
  }
  return 0;
}

std::string WordAt(const std::string& text, size_t at) {
  SkipBlanks(text, &at);
  const size_t end = text.find_first_of(" \t", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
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

}  // namespace

bool ReadMailDate(const std::string& field, MailDate* date) {
  const size_t comma = field.find(',');
  size_t at = comma == std::string::npos ? 0 : comma + 1;
  MailDate d;
  SkipBlanks(field, &at);
  if (!ReadNumber(field, &at, 2, &d.day)) return false;
  SkipBlanks(field, &at);
  d.month = ReadMonth(field, &at);
  if (d.month == 0) return false;
  SkipBlanks(field, &at);
  const size_t yearBegin = at;
  if (!ReadNumber(field, &at, 4, &d.year) || at - yearBegin < 2) return false;
  d.year = FullYear(d.year, at - yearBegin);
  SkipBlanks(field, &at);
  if (!ReadNumber(field, &at, 2, &d.hour) || at >= field.size() || field[at] != ':') return false;
  ++at;
  if (!ReadNumber(field, &at, 2, &d.minute)) return false;
  if (d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59) return false;
  if (at < field.size() && field[at] == ':' && !ReadSeconds(field, &at, &d.second)) return false;
  d.zoneMinutes = ZoneMinutes(WordAt(field, at));
  *date = d;
  return true;
}

long long MailDateSortKey(const std::string& field) {
  MailDate date;
  if (!ReadMailDate(field, &date)) return kUndated;
  const long long local = DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 +
                          date.minute * 60 + date.second;
  return local - date.zoneMinutes * 60LL;
}
