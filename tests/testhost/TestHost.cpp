/*
 * Acts as the host program the plug-in calls into. One process-wide TestHost holds the values the
 * exports hand out, logs one text line per call of the working exports, and keeps the commands the
 * plug-in registers. Tests call Reset, set fields such as currentFolder or moveResult, drive the
 * plug-in and compare calls. PickCommand stands for a user choosing a registered command from the
 * host.
 */
#include "tests/testhost/TestHost.h"

#include <new>

TestHost& TestHost::Instance() {
  // Built on first use and shared by every export below.
  static TestHost host;
  return host;
}

void TestHost::Reset() {
  // Defaults: a fixed version string, and moveResult 1 so moves report success unless a test
  // changes it.
  version = "2.00.06";
  currentMailbox.reset();
  currentFolder.reset();
  displayNames.clear();
  moveResult = 1;
  focusOnFolderChange = nullptr;
  moveThrows = false;
  // Null windows, so ZVA_GetWindowHandles hands out nulls until a test fills them, e.g. with
  // HostWindows::ReportTo.
  for (HWND& window : windows) window = nullptr;
  calls.clear();
  commands.clear();
  handedTexts_.clear();
}

const char* TestHost::Hand(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  // The pointer returned refers to the host's own copy, not to the optional that a test may later
  // change.
  handedTexts_.push_back(*text);
  return handedTexts_.back().c_str();
}

int TestHost::Register(const char* description, int target, TestHostCommand callback) {
  // Reset leaves nextCommandId_ alone, so ids keep rising across tests and are never handed out
  // twice.
  const int id = nextCommandId_++;
  // A null description is stored as empty; the caller logs it as null.
  commands.push_back({id, description ? description : "", target, callback});
  return id;
}

const RegisteredCommand* TestHost::FindCommand(int commandId) const {
  for (const RegisteredCommand& command : commands) {
    // Linear search; the first command with the id wins.
    if (command.id == commandId) return &command;
  }
  return nullptr;
}

void TestHost::PickCommand(int commandId, HWND owner) {
  const RegisteredCommand* command = FindCommand(commandId);
  // An unknown id does nothing; a known one gets the owner and 0.
  if (command != nullptr) command->callback(owner, 0);
}

std::string LoggedText(const char* text) {
  // Null is logged as null and other text is quoted, so "Box" appears as "\"Box\"".
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

// The exported functions. The eight the plug-in calls behave as the host does; the rest answer 0.
// Exported by name through the .def file of each host variant, never by attribute, so that a
// variant can leave some out.
#define HOST_EXPORT extern "C"

HOST_EXPORT const char* WINAPI ZVA_GetVersion() {
  TestHost& host = TestHost::Instance();
  // Each export logs before it answers, so the calls list keeps the plug-in's order.
  host.calls.push_back("ZVA_GetVersion()");
  return host.Hand(host.version);
}

HOST_EXPORT int WINAPI ZVA_GetWindowHandles(HWND* first, HWND* second, HWND* third,
                                            HWND* fourth) {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_GetWindowHandles()");
  // A null output pointer is skipped; the rest are filled in ReportTo's order.
  HWND* out[4] = {first, second, third, fourth};
  for (int i = 0; i < 4; ++i) {
    if (out[i] != nullptr) *out[i] = host.windows[i];
  }
  return 1;
}

HOST_EXPORT int WINAPI ZVA_RegisterCommand(const char* description, int target,
                                           TestHostCommand callback) {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_RegisterCommand(" + LoggedText(description) + ", " +
                       std::to_string(target) + ")");
  return host.Register(description, target, callback);
}

HOST_EXPORT const char* WINAPI ZVA_GetCurrentMailBox() {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_GetCurrentMailBox()");
  return host.Hand(host.currentMailbox);
}

HOST_EXPORT const char* WINAPI ZVA_GetCurrentFolder() {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_GetCurrentFolder()");
  return host.Hand(host.currentFolder);
}

HOST_EXPORT int WINAPI ZVA_SetCurrentFolder(const char* folder) {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_SetCurrentFolder(" + LoggedText(folder) + ")");
  // A null folder leaves the current folder as it was, but the call is still logged and returns 1.
  if (folder != nullptr) host.currentFolder = folder;
  // Moving focus here lets a test give the plug-in a host that shifts focus when the folder
  // changes.
  if (host.focusOnFolderChange != nullptr) SetFocus(host.focusOnFolderChange);
  return 1;
}

HOST_EXPORT const char* WINAPI ZVA_GetFolderDisplayName(const char* folder) {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_GetFolderDisplayName(" + LoggedText(folder) + ")");
  // A null folder is looked up as the empty string; a folder with no display name gives null
  // without a copy being kept.
  const auto found = host.displayNames.find(folder ? folder : "");
  return found == host.displayNames.end() ? nullptr : host.Hand(found->second);
}

HOST_EXPORT int WINAPI ZVA_MoveSelectedMessages(const char* folder, int reserved) {
  TestHost& host = TestHost::Instance();
  host.calls.push_back("ZVA_MoveSelectedMessages(" + LoggedText(folder) + ", " +
                       std::to_string(reserved) + ")");
  // The call is logged before the throw, so the log shows it even when the exception leaves the
  // export.
  if (host.moveThrows) throw std::bad_alloc();
  return host.moveResult;
}

// Each stub takes no arguments and returns 0.
#define TRIVIAL_HOST_FUNCTION(name) \
  HOST_EXPORT int WINAPI name() { return 0; }

// These stubs give each variant's .def file a body for every name it exports.
TRIVIAL_HOST_FUNCTION(ZVA_Command)
TRIVIAL_HOST_FUNCTION(ZVA_RegisterUICallback)
TRIVIAL_HOST_FUNCTION(ZVA_GetDataFolder)
TRIVIAL_HOST_FUNCTION(ZVA_GetTempFolder)
TRIVIAL_HOST_FUNCTION(ZVA_GetTempFileName)
TRIVIAL_HOST_FUNCTION(ZVA_SetCurrentMailBox)
TRIVIAL_HOST_FUNCTION(ZVA_SetMessageText)
TRIVIAL_HOST_FUNCTION(ZVA_GetCurrentMail)
TRIVIAL_HOST_FUNCTION(ZVA_SetCurrentMail)
TRIVIAL_HOST_FUNCTION(ZVA_GetNextMail)
TRIVIAL_HOST_FUNCTION(ZVA_SetSel)
TRIVIAL_HOST_FUNCTION(ZVA_AppendMessage)
TRIVIAL_HOST_FUNCTION(ZVA_GetStatus)
TRIVIAL_HOST_FUNCTION(ZVA_SetStatus)
TRIVIAL_HOST_FUNCTION(ZVA_ComposeMail)
TRIVIAL_HOST_FUNCTION(ZVA_GetCharSet)
TRIVIAL_HOST_FUNCTION(ZVA_GetSource)
TRIVIAL_HOST_FUNCTION(ZVA_SetSource)
TRIVIAL_HOST_FUNCTION(ZVA_GetSize)
TRIVIAL_HOST_FUNCTION(ZVA_GetHeader)
TRIVIAL_HOST_FUNCTION(ZVA_GetText)
TRIVIAL_HOST_FUNCTION(ZVA_SetText)
TRIVIAL_HOST_FUNCTION(ZVA_GetSpecifiedHeader)
TRIVIAL_HOST_FUNCTION(ZVA_SetSpecifiedHeader)
TRIVIAL_HOST_FUNCTION(ZVA_CompGetCharSet)
TRIVIAL_HOST_FUNCTION(ZVA_CompGetSource)
TRIVIAL_HOST_FUNCTION(ZVA_CompSetSource)
TRIVIAL_HOST_FUNCTION(ZVA_CompGetHeader)
TRIVIAL_HOST_FUNCTION(ZVA_CompGetSpecifiedHeader)
TRIVIAL_HOST_FUNCTION(ZVA_CompSetSpecifiedHeader)
TRIVIAL_HOST_FUNCTION(ZVA_CompGetText)
TRIVIAL_HOST_FUNCTION(ZVA_CompSetText)
TRIVIAL_HOST_FUNCTION(ZVA_CompAttachFile)
TRIVIAL_HOST_FUNCTION(ZVA_Alloc)
TRIVIAL_HOST_FUNCTION(ZVA_ReAlloc)
TRIVIAL_HOST_FUNCTION(ZVA_Free)
TRIVIAL_HOST_FUNCTION(ZVA_ISO_2022_JP)
TRIVIAL_HOST_FUNCTION(ZVA_ISO_2022_KR)
TRIVIAL_HOST_FUNCTION(ZVA_HZ_GB2312)
TRIVIAL_HOST_FUNCTION(ZVA_ISO_8859_2)
TRIVIAL_HOST_FUNCTION(ZVA_EUC_JP)
TRIVIAL_HOST_FUNCTION(ZVA_UTF_7)
TRIVIAL_HOST_FUNCTION(ZVA_UTF_8)
TRIVIAL_HOST_FUNCTION(ZVA_B64Convert)
TRIVIAL_HOST_FUNCTION(ZVA_QPConvert)
TRIVIAL_HOST_FUNCTION(ZVA_MIMEHeader)
TRIVIAL_HOST_FUNCTION(ZVA_SerializeRcpts)
TRIVIAL_HOST_FUNCTION(ZVA_Connect)
TRIVIAL_HOST_FUNCTION(ZVA_NextUnread)
TRIVIAL_HOST_FUNCTION(ZVA_ProcessMail)
