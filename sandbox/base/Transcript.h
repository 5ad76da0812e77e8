#pragma once
#include <windows.h>

#include <string>

#include "sandbox/base/Handles.h"

// The readable record of a run, in UTF-8: to a file, or to standard output. A file or a pipe
// gets the bytes as they are; a Wine console would re-read them in the ANSI code page, so a
// console is given UTF-16 instead.
class Transcript {
 public:
  Transcript();
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  bool OpenFile(const std::wstring& path);
  void UseStandardOutput();

  void Line(const std::wstring& text);

 private:
  void Write(const std::wstring& text);

  HANDLE out_ = nullptr;
  UniqueFile file_;  // when the transcript goes to a file
  bool console_ = false;
  CRITICAL_SECTION lock_;  // the watchdog thread may write the last line
};

// The one transcript of this process; every part of the sandbox writes its events here.
Transcript& Log();
