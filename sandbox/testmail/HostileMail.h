#pragma once
#include <string>
#include <vector>

// Mail files that have broken real clients, made on demand rather than kept in the repository (one
// of them is 20 MB): huge bodies and header lines, binary junk, empty files, NUL and control bytes
// in headers, broken encoded words, unknown charsets, files cut short, and a message at the
// bottom of a deep nest of folders. Plain C++.

struct HostileMessage {
  std::wstring path;  // below the folder it is written to, with backslashes; ends in ".eml"
  std::string bytes;
};

std::vector<HostileMessage> HostileMessages();

// The folder nesting of the deepest message, below the folder written to.
extern const wchar_t kDeepFolderPath[];
