#pragma once
#include <string>

// Conversions between UTF-16 and the system ANSI code page, without flags.
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);
