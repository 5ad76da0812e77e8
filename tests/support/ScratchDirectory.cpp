/*
 * Gives one test a folder of its own under the temp path. The constructor deletes any tree of the
 * same name and then creates the folder, so it starts empty. The destructor deletes it again.
 * PathOf joins a relative path below it, and MakeFolder and Write act on such paths.
 */
#include "tests/support/ScratchDirectory.h"

#include <windows.h>

#include "sandbox/base/Handles.h"
#include "sandbox/store/MailStore.h"

namespace {

// GetTempPathW's result ends in a backslash, so the constructor appends the name straight after
// it.
std::wstring TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return temp;
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::wstring& name)
    : path_(TempFolder() + name + L"-" + std::to_wstring(GetCurrentProcessId())) {
  // Deleting before creating matters: a folder left by an earlier run with the same process id
  // would otherwise keep its files.
  DeleteDirectoryTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchDirectory::~ScratchDirectory() { DeleteDirectoryTree(path_); }

bool ScratchDirectory::MakeFolder(const std::wstring& relative) const {
  return CreateDirectoryW(PathOf(relative).c_str(), nullptr) != FALSE;
}

bool ScratchDirectory::Write(const std::wstring& relative, const std::string& bytes) const {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while writing;
  // success needs the handle, the write and a full byte count.
  const UniqueFile file(CreateFileW(PathOf(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}
