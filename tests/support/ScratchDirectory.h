#pragma once
#include <string>

// A directory of one test's own in the temp folder, made empty when the object is made and removed
// with everything in it when the object goes.
class ScratchDirectory {
 public:
  // NAME-PROCESSID: each test process has its own, and a run that died leaves nothing in the next.
  explicit ScratchDirectory(const std::wstring& name);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::wstring& path() const { return path_; }
  // `relative` below the directory, with backslashes between its parts.
  std::wstring PathOf(const std::wstring& relative) const { return path_ + L"\\" + relative; }
  bool MakeFolder(const std::wstring& relative) const;
  // Writes the file anew with exactly these bytes.
  bool Write(const std::wstring& relative, const std::string& bytes) const;

 private:
  std::wstring path_;
};
