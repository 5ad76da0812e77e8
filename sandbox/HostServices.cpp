// The 58 functions the client exports to its plug-ins, by plain name: each is marked for export
// here, and the link strips the stdcall suffix (--kill-at). The eight that plug-ins call here
// work on the active client window; the others answer 0. No C++
// exception leaves one: it would have to unwind through the plug-in's frames, which our runtime
// cannot.
#include <windows.h>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/ClientServices.h"
#include "sandbox/plugins/PluginHost.h"

// extern "C" keeps each exported name unmangled and dllexport puts it in the export table; with
// WINAPI the functions use the stdcall convention, which is why the link has a suffix to strip.
#define HOST_EXPORT extern "C" __declspec(dllexport)

namespace {

// ZVA_GetVersion hands out a pointer to this array, which has static storage, so the text stays
// valid for as long as the DLL is loaded.
constexpr char kHostVersion[] = "2.10.00";

// Builds text for the log only: a null pointer shows as the bare word null, any other text is
// converted from ANSI and put in double quotes, so a folder id Inbox logs as "Inbox".
std::wstring Quoted(const char* text) {
  return text == nullptr ? L"null" : L"\"" + FromAnsi(text) + L"\"";
}

}  // namespace

HOST_EXPORT const char* WINAPI ZVA_GetVersion() { return kHostVersion; }

// Each out pointer that is not null gets its window and null ones are skipped, so a plug-in may
// ask for only the list. With no active client all four get the members of a value-initialized
// Windows, and the answer is 0 instead of 1.
HOST_EXPORT int WINAPI ZVA_GetWindowHandles(HWND* main, HWND* tree, HWND* list, HWND* preview) {
  ClientServices* client = ActiveClient();  // nothing here throws
  const ClientServices::Windows shown = client != nullptr ? client->windows() : ClientServices::Windows{};
  // The two arrays are in the parameter order, so index i pairs each window with the pointer that
  // receives it.
  const HWND windows[4] = {shown.main, shown.tree, shown.list, shown.preview};
  HWND* out[4] = {main, tree, list, preview};
  for (int i = 0; i < 4; ++i) {
    if (out[i] != nullptr) *out[i] = windows[i];
  }
  return client != nullptr ? 1 : 0;
}

// The answer is 0 when no client is active or the callback is null; otherwise it is whatever the
// plug-in host's Register answers. The description is passed on as given, null included.
HOST_EXPORT int WINAPI ZVA_RegisterCommand(const char* description, int target,
                                           PluginCommand callback) {
  return Guarded(L"ZVA_RegisterCommand", 0, [&] {
    ClientServices* client = ActiveClient();
    if (client == nullptr || callback == nullptr) return 0;
    return client->plugins().Register(description, target, callback);
  });
}

// An empty text is both the answer with no active client and the fallback given to Guarded; a real
// id goes through the plug-in host's Hand, and Hand's pointer is what the plug-in receives.
HOST_EXPORT const char* WINAPI ZVA_GetCurrentMailBox() {
  return Guarded(L"ZVA_GetCurrentMailBox", "", [] {
    ClientServices* client = ActiveClient();
    if (client == nullptr) return "";
    return client->plugins().Hand(client->CurrentMailboxId());
  });
}

HOST_EXPORT const char* WINAPI ZVA_GetCurrentFolder() {
  return Guarded(L"ZVA_GetCurrentFolder", "", [] {
    ClientServices* client = ActiveClient();
    if (client == nullptr) return "";
    return client->plugins().Hand(client->CurrentFolderId());
  });
}

// The result is 1 only when SelectFolder reports success. The call and its result are logged so a
// transcript shows which folder the plug-in asked for.
HOST_EXPORT int WINAPI ZVA_SetCurrentFolder(const char* folder) {
  return Guarded(L"ZVA_SetCurrentFolder", 0, [&] {
    ClientServices* client = ActiveClient();
    if (client == nullptr || folder == nullptr) return 0;
    const int result = client->SelectFolder(folder) ? 1 : 0;
    Log().Line(L"  ZVA_SetCurrentFolder(" + Quoted(folder) + L") = " + std::to_wstring(result));
    return result;
  });
}

HOST_EXPORT const char* WINAPI ZVA_GetFolderDisplayName(const char* folder) {
  // The lambda's return type is spelled out because its branches return both nullptr and a const
  // char*, and the fallback is cast so that both have that same type. A display name is converted
  // to ANSI before it is handed over.
  return Guarded(L"ZVA_GetFolderDisplayName", static_cast<const char*>(nullptr), [&]() -> const char* {
    ClientServices* client = ActiveClient();
    if (client == nullptr || folder == nullptr) return nullptr;
    std::wstring name;
    return client->FolderDisplayName(folder, &name) ? client->plugins().Hand(ToAnsi(name)) : nullptr;
  });
}

// The second argument is never read, and the log always writes 0 in its place. The count that
// MoveSelectedMessages returns is logged and is also the answer.
HOST_EXPORT int WINAPI ZVA_MoveSelectedMessages(const char* folder, int) {
  return Guarded(L"ZVA_MoveSelectedMessages", 0, [&] {
    ClientServices* client = ActiveClient();
    if (client == nullptr || folder == nullptr) return 0;
    Log().Line(L"  ZVA_MoveSelectedMessages(" + Quoted(folder) + L", 0)");
    const int result = client->MoveSelectedMessages(folder);
    Log().Line(L"  ZVA_MoveSelectedMessages = " + std::to_wstring(result));
    return result;
  });
}

// Services the sandbox does not offer: nothing happens and the answer is 0 (a null text).
#define UNOFFERED_HOST_FUNCTION(name) \
  HOST_EXPORT int WINAPI name() { return 0; }

// Each line below expands to one exported function that takes no arguments and returns 0; a
// plug-in that expects a text pointer from one of them reads that 0 as a null pointer.
UNOFFERED_HOST_FUNCTION(ZVA_Command)
UNOFFERED_HOST_FUNCTION(ZVA_RegisterUICallback)
UNOFFERED_HOST_FUNCTION(ZVA_GetDataFolder)
UNOFFERED_HOST_FUNCTION(ZVA_GetTempFolder)
UNOFFERED_HOST_FUNCTION(ZVA_GetTempFileName)
UNOFFERED_HOST_FUNCTION(ZVA_SetCurrentMailBox)
UNOFFERED_HOST_FUNCTION(ZVA_SetMessageText)
UNOFFERED_HOST_FUNCTION(ZVA_GetCurrentMail)
UNOFFERED_HOST_FUNCTION(ZVA_SetCurrentMail)
UNOFFERED_HOST_FUNCTION(ZVA_GetNextMail)
UNOFFERED_HOST_FUNCTION(ZVA_SetSel)
UNOFFERED_HOST_FUNCTION(ZVA_AppendMessage)
UNOFFERED_HOST_FUNCTION(ZVA_GetStatus)
UNOFFERED_HOST_FUNCTION(ZVA_SetStatus)
UNOFFERED_HOST_FUNCTION(ZVA_ComposeMail)
UNOFFERED_HOST_FUNCTION(ZVA_GetCharSet)
UNOFFERED_HOST_FUNCTION(ZVA_GetSource)
UNOFFERED_HOST_FUNCTION(ZVA_SetSource)
UNOFFERED_HOST_FUNCTION(ZVA_GetSize)
UNOFFERED_HOST_FUNCTION(ZVA_GetHeader)
UNOFFERED_HOST_FUNCTION(ZVA_GetText)
UNOFFERED_HOST_FUNCTION(ZVA_SetText)
UNOFFERED_HOST_FUNCTION(ZVA_GetSpecifiedHeader)
UNOFFERED_HOST_FUNCTION(ZVA_SetSpecifiedHeader)
UNOFFERED_HOST_FUNCTION(ZVA_CompGetCharSet)
UNOFFERED_HOST_FUNCTION(ZVA_CompGetSource)
UNOFFERED_HOST_FUNCTION(ZVA_CompSetSource)
UNOFFERED_HOST_FUNCTION(ZVA_CompGetHeader)
UNOFFERED_HOST_FUNCTION(ZVA_CompGetSpecifiedHeader)
UNOFFERED_HOST_FUNCTION(ZVA_CompSetSpecifiedHeader)
UNOFFERED_HOST_FUNCTION(ZVA_CompGetText)
UNOFFERED_HOST_FUNCTION(ZVA_CompSetText)
UNOFFERED_HOST_FUNCTION(ZVA_CompAttachFile)
UNOFFERED_HOST_FUNCTION(ZVA_Alloc)
UNOFFERED_HOST_FUNCTION(ZVA_ReAlloc)
UNOFFERED_HOST_FUNCTION(ZVA_Free)
UNOFFERED_HOST_FUNCTION(ZVA_ISO_2022_JP)
UNOFFERED_HOST_FUNCTION(ZVA_ISO_2022_KR)
UNOFFERED_HOST_FUNCTION(ZVA_HZ_GB2312)
UNOFFERED_HOST_FUNCTION(ZVA_ISO_8859_2)
UNOFFERED_HOST_FUNCTION(ZVA_EUC_JP)
UNOFFERED_HOST_FUNCTION(ZVA_UTF_7)
UNOFFERED_HOST_FUNCTION(ZVA_UTF_8)
UNOFFERED_HOST_FUNCTION(ZVA_B64Convert)
UNOFFERED_HOST_FUNCTION(ZVA_QPConvert)
UNOFFERED_HOST_FUNCTION(ZVA_MIMEHeader)
UNOFFERED_HOST_FUNCTION(ZVA_SerializeRcpts)
UNOFFERED_HOST_FUNCTION(ZVA_Connect)
UNOFFERED_HOST_FUNCTION(ZVA_NextUnread)
UNOFFERED_HOST_FUNCTION(ZVA_ProcessMail)
