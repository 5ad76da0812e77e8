#pragma once
#include <climits>
#include <string>

// The sort key of a message's Date field: seconds since 1970-01-01 00:00 UTC, its zone applied;
// kUndated when the field does not read as a date.
constexpr long long kUndated = LLONG_MIN;
long long MailDateSortKey(const std::string& date);
