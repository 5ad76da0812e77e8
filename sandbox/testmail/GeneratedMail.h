#pragma once
#include <string>

// Messages made up for big-folder runs (a script's make-messages, the benchmark): "g000001.eml"
// and on, after the highest such number already in the directory; each a small ASCII message,
// ten seconds later than the one before, so that name order and date order agree. False, with
// the reason, when a file cannot be written.
bool WriteGeneratedMessages(const std::wstring& directory, int count, std::wstring* problem);

std::wstring GeneratedMessageName(int number);
