// Plays the mail client for one short session with the real zvarchive.dll and prints what the
// plug-in does at each step: the host functions it calls, the message boxes it shows, the menu
// items it adds and the setting it stores. The host side is the test host's: its ZVA_ exports,
// its windows, its message-box catcher and its scratch registry, so nothing here touches the
// settings of whoever runs the demo.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/testhost/HostWindows.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/ScratchRegistry.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

namespace {

// Loaded by bare name, so the standard DLL search order decides which file is used.
constexpr char kDllName[] = "zvarchive.dll";
// The mailbox text ends in a backslash, as MailboxKeyOf builds keys. The key of kKeepFolder is
// "太郎\", which is kMailbox, so a destination set from that folder is found under this mailbox.
constexpr char kMailbox[] = "太郎\\";
constexpr char kInbox[] = "太郎\\受信箱";
constexpr char kKeepFolder[] = "太郎\\受信箱\\保管";

// Key states and codes as the host hands them to ZVC_OnKeyDispatch.
constexpr int kAltState = 0xFE;
constexpr int kPlainState = 0x20;

// ---- Output -------------------------------------------------------------------------------------
// Every text in this program is code page 932; the reader's terminal is UTF-8.

std::wstring Wide(const std::string& ansi) {
  // Converts from CP_ACP with one call to size the result and one to fill it. The text comes out
  // right only under code page 932, which Demonstrate checks.
  if (ansi.empty()) return std::wstring();
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                        nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], units);
  }
  return wide;
}

// Same two-call pattern, ending in UTF-8 for files and pipes.
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], bytes,
                        nullptr, nullptr);
  }
  return utf8;
}

// Used only to bring the registry value, which is UTF-16, back into the code page that Line
// expects.
std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], bytes,
                        nullptr, nullptr);
  }
  return ansi;
}

// A file or a pipe gets the UTF-8 bytes untouched. A Wine console would read them as code page
// 932 instead, so a console is handed UTF-16 and does its own conversion.
class Transcript {
 public:
  Transcript() {
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for files and pipes, so console_ is true only for a real console.
    console_ = out_ != nullptr && out_ != INVALID_HANDLE_VALUE && GetConsoleMode(out_, &mode);
    // Plain line feeds, as a Unix terminal or file expects.
    _setmode(_fileno(stdout), _O_BINARY);
  }

  // Each line gets a single "\n" before conversion. The file path flushes at once, so the
  // transcript is complete up to the last line written.
  void Line(const std::string& ansi) {
    const std::wstring wide = Wide(ansi) + L"\n";
    if (console_) {
      DWORD written = 0;
      WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
      const std::string bytes = Utf8(wide);
      fwrite(bytes.data(), 1, bytes.size(), stdout);
      fflush(stdout);
    }
  }

  // One output line per line of the text, each after `prefix`.
  void Block(const std::string& prefix, const std::string& text) {
    // Splits on "\n": "a\nb" gives the lines "a" and "b". A text ending in "\n" gives a last line
    // holding only the prefix, and so does an empty text.
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\n', start);
      Line(prefix + text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

 private:
  HANDLE out_ = nullptr;
  bool console_ = false;
};

// A global, so stdout is switched to binary before main writes anything.
Transcript out;

// Inner quotes are not escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A 32-bit unsigned long needs at most "0x" and 8 digits, which fits in 16 bytes with the NUL.
std::string Hex(unsigned long value) {
  char text[16];
  snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

// ---- The plug-in's exports ----------------------------------------------------------------------

struct PlugIn {
  // Null until Resolve fills them. Only these five exports are called during the session.
  HMODULE module = nullptr;
  int(WINAPI* onStart)() = nullptr;
  int(WINAPI* onExit)() = nullptr;
  int(WINAPI* onMenuInit)(HWND, HMENU, int) = nullptr;
  int(WINAPI* onKeyDispatch)(HWND, int, int) = nullptr;
  int(WINAPI* onPlugInInfo)(char*) = nullptr;
};

// Each of these 16 names must be exported before the session runs. The count printed by
// Demonstrate is the length of this list.
constexpr const char* kExportNames[] = {
    "ZVC_OnStart",         "ZVC_OnExit",        "ZVC_OnMenuInit",   "ZVC_OnOpenFolder",
    "ZVC_OnOpenMail",      "ZVC_OnEveryMinute", "ZVC_OnOpenCompose", "ZVC_OnOutgoing",
    "ZVC_OnKeyDispatch",   "ZVC_OnRetrieve",    "ZVC_OnSend",       "ZVC_OnFinishRetrieve",
    "ZVC_OnPlugInSetup",   "ZVC_OnPlugInInfo",  "ZVC_OnDragDrop",   "ZVC_OnBeforeFilter2",
};

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
  // Goes through void* to reach the function-pointer type. An absent name gives null, but
  // Demonstrate resolves only after every name was found.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// ---- What the host sees -------------------------------------------------------------------------

HostWindows* windows = nullptr;
// Set by main for the whole of Demonstrate and cleared before the objects they point to are
// destroyed.
MessageBoxCatcher* catcher = nullptr;
HostSettingsKey* settingsKey = nullptr;
// Index of the first caught box not yet printed, so each Step reports only the boxes that are new.
size_t boxesReported = 0;

// Unknown windows are shown by handle, in hex.
std::string WindowName(HWND window) {
  if (window == nullptr) return "no window";
  if (window == windows->main()) return "the main window";
  if (window == windows->folderTree()) return "the folder tree";
  if (window == windows->messageList()) return "the message list";
  if (window == windows->preview()) return "the preview pane";
  return "window " + Hex(reinterpret_cast<unsigned long>(window));
}

// The test host's log: the plug-in's calls, in order with anything the host logs of its own.
void ReportHostCalls() {
  // Step clears this log before each action, so only that step's calls are listed.
  const std::vector<std::string>& calls = TestHost::Instance().calls;
  if (calls.empty()) {
    out.Line("  calls into the host: none");
    return;
  }
  out.Line("  calls into the host:");
  for (const std::string& call : calls) out.Line("    " + call);
}

// Which of the system's icons each box showed, looked up while the box was up: the catcher only
// tells whether there was one.
std::vector<std::string> boxIcons;

// Child-window callback whose LPARAM carries the std::string to fill. Children other than static
// icon controls are skipped. The first icon control ends the search. LoadIconA with no module
// returns the system's shared handles, so a matching handle names that icon. Any other icon stays
// "an icon".
BOOL CALLBACK FindIconName(HWND child, LPARAM name) {
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
  const HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
  if (icon == nullptr) return TRUE;
  const struct {
    LPCSTR id;
    const char* name;
  } known[] = {{IDI_WARNING, "warning icon"},
               {IDI_ERROR, "error icon"},
               {IDI_INFORMATION, "information icon"},
               {IDI_QUESTION, "question icon"}};
  std::string& found = *reinterpret_cast<std::string*>(name);
  found = "an icon";
  for (const auto& candidate : known) {
    if (LoadIconA(nullptr, candidate.id) == icon) found = candidate.name;
  }
  return FALSE;
}

// Looks at top-level windows of this thread. Only a window of the system dialog class "#32770"
// that has a child with identifier 0xFFFF counts. The search stops at the first such window, and
// longer class names are cut to 15 bytes and never match.
BOOL CALLBACK FindShownBox(HWND window, LPARAM name) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") != 0 || GetDlgItem(window, 0xFFFF) == nullptr) return TRUE;
  EnumChildWindows(window, FindIconName, name);
  return FALSE;
}

// Called by the catcher while a box is up. It pushes one entry per box even when nothing is found,
// so boxIcons stays indexed like catcher->Boxes().
void RecordShownIcon() {
  std::string name;
  EnumThreadWindows(GetCurrentThreadId(), FindShownBox, reinterpret_cast<LPARAM>(&name));
  boxIcons.push_back(name);
}

std::string IconName(size_t box) {
  // A missing or empty entry falls back to the neutral wording.
  return box < boxIcons.size() && !boxIcons[box].empty() ? boxIcons[box] : "an icon";
}

void ReportNewMessageBoxes() {
  const std::vector<CaughtMessageBox>& boxes = catcher->Boxes();
  if (boxesReported == boxes.size()) {
    out.Line("  message boxes: none");
    return;
  }
  // Advances boxesReported past every box printed here.
  for (; boxesReported < boxes.size(); ++boxesReported) {
    const CaughtMessageBox& box = boxes[boxesReported];
    out.Line("  message box over " + WindowName(box.owner) + ", caption " + Quoted(box.caption) +
             ", " + (box.hasIcon ? IconName(boxesReported) : "no icon") + ", " +
             (box.hasCancel ? "OK and Cancel" : "OK button only") + ":");
    out.Block("    | ", box.text);
  }
}

// One step of the session: what the host does, what the plug-in did in response, then anything
// left to look at afterwards.
void Step(const std::string& title, const std::function<void()>& action,
          const std::function<void()>& afterwards = nullptr) {
  // The order matters. The log is cleared before the action, and reports come before afterwards,
  // so the state shown afterwards follows the plug-in's calls.
  out.Line("");
  out.Line("== " + title);
  TestHost::Instance().calls.clear();
  action();
  ReportHostCalls();
  ReportNewMessageBoxes();
  if (afterwards) afterwards();
}

void ReportStoredDestinations() {
  // The raw bytes are read as UTF-16 units, and an odd last byte is dropped by the division. A
  // value holding "太郎\受信箱\保管" and a NUL is 10 units, or 20 bytes. One trailing NUL is removed, and
  // a value without one is flagged.
  const std::optional<RawValue> value = settingsKey->Read(L"ARCFolder");
  if (!value) {
    out.Line("  registry: ARCFolder is absent");
    return;
  }
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(&text[0], value->data.data(), text.size() * sizeof(wchar_t));
  const bool terminated = !text.empty() && text.back() == L'\0';
  if (terminated) text.pop_back();
  const std::string type = value->type == REG_SZ ? "REG_SZ" : "type " + std::to_string(value->type);
  // Back to the program's own code page, so it goes out through the same conversion as the rest.
  const std::string ansi = Ansi(text);
  out.Line("  registry: HKCU\\Software\\Ondrel\\Z2\\Settings, ARCFolder (" + type + ", " +
           std::to_string(value->data.size()) + " bytes" + (terminated ? "" : ", no NUL") +
           ") = " + Quoted(ansi));
}

// ---- Menus --------------------------------------------------------------------------------------

// Lists the menu as it is now; items the host did not put there are marked with "+".
void ReportMenu(const PopupMenu& menu, const MenuItems& hostItems) {
  // Walks the menu alongside the host's own list. An item equal to the next expected host item is
  // the host's, and any other item is marked. With host items A, B and the menu A, X, B, only X
  // gets the "+". Once the host's list runs out, every remaining item is marked.
  const MenuItems items = menu.Read();
  out.Line("  menu now (" + std::to_string(items.size()) + " items, + = added by the plug-in):");
  size_t next = 0;
  for (const MenuItemRecord& item : items) {
    const bool ours = next >= hostItems.size() || !(item == hostItems[next]);
    if (!ours) ++next;
    const std::string mark = ours ? "    + " : "      ";
    if (item.type == MFT_SEPARATOR) {
      out.Line(mark + "----------------");
    } else {
      out.Line(mark + Quoted(item.text) + "  (id " + std::to_string(item.id) + ")");
    }
  }
}

// The item whose identifier the plug-in registered as a command, as the host finds it on a pick.
const MenuItemRecord* RegisteredItem(const MenuItems& items) {
  // Returns the first non-separator item whose identifier the host has a command for. The pointer
  // points into `items` and lives only as long as that vector.
  for (const MenuItemRecord& item : items) {
    if (item.type != MFT_SEPARATOR && TestHost::Instance().FindCommand(static_cast<int>(item.id)) != nullptr) {
      return &item;
    }
  }
  return nullptr;
}

void PickPluginItem(const PopupMenu& menu) {
  const MenuItems items = menu.Read();
  const MenuItemRecord* item = RegisteredItem(items);
  if (item == nullptr) {
    out.Line("  host: the menu holds no item of a registered command; nothing to pick");
    return;
  }
  // Not null, since RegisteredItem has just found the same identifier.
  const RegisteredCommand* command = TestHost::Instance().FindCommand(static_cast<int>(item->id));
  out.Line("  host: the user picks " + Quoted(item->text) + "; id " + std::to_string(item->id) +
           " is the command " + Quoted(command->description) + ", whose callback the host calls");
  TestHost::Instance().PickCommand(command->id, windows->main());
}

// ---- The session --------------------------------------------------------------------------------

void PressKey(const PlugIn& plugIn, const char* keyName, int keyCode, int keyState) {
  // Each key press starts with the message list focused, so ReportFocus shows any change the
  // plug-in makes.
  SetFocus(windows->messageList());
  out.Line(std::string("  host: ") + keyName + " pressed while " + WindowName(GetFocus()) +
           " has the focus -> ZVC_OnKeyDispatch(main window, " + Hex(keyCode) + ", " +
           Hex(keyState) + ")");
  plugIn.onKeyDispatch(windows->main(), keyCode, keyState);
}

void ReportFocus() { out.Line("  focus afterwards: " + WindowName(GetFocus())); }

void ReportCurrentFolder() {
  const std::optional<std::string>& folder = TestHost::Instance().currentFolder;
  out.Line("  host's current folder afterwards: " +
           (folder ? Quoted(*folder) : std::string("none")));
}

void OpenFolder(const char* folder) {
  // Changes only the host's state; no callback tells the plug-in.
  TestHost::Instance().currentFolder = folder;
  out.Line(std::string("  host: the user has the folder ") + Quoted(folder) + " open");
}

// Sends the double-click the way a click arrives; the result is reported once the plug-in's
// calls are.
LRESULT DoubleClickList(bool withAlt) {
  // Cleared so ReportDoubleClick sees only this click's messages. Alt is released after the send
  // so later steps see it up.
  HostWindows::ListMessages().clear();
  out.Line(std::string("  host: the user double-clicks a message in the list") +
           (withAlt ? " with Alt held down" : ""));
  if (withAlt) SetAltKeyDown(true);
  const LRESULT result = SendDoubleClick(windows->messageList());
  if (withAlt) SetAltKeyDown(false);
  return result;
}

void ReportDoubleClick(LRESULT result) {
  bool reached = false;
  for (const HostWindows::Received& received : HostWindows::ListMessages()) {
    // Reached if any message the list received was the double-click, wherever it came in the
    // sequence.
    if (received.message == WM_LBUTTONDBLCLK) reached = true;
  }
  out.Line(std::string("  the list's own procedure ") +
           (reached ? "got the double-click" : "never saw the double-click") +
           "; the click's result was " + Hex(static_cast<unsigned long>(result)) +
           (result == 0x1234 ? ", the list's own answer" : ""));
}

void RunSession(const PlugIn& plugIn) {
  TestHost& host = TestHost::Instance();

  // Four fields of 80 bytes, zeroed so that unfilled fields read empty. strnlen stops at 80, so a
  // field without a NUL cannot run into the next one.
  char info[4 * 80];
  std::memset(info, 0, sizeof info);
  Step("The host asks for the plug-in's information (ZVC_OnPlugInInfo)",
       [&] { plugIn.onPlugInInfo(info); },
       [&] {
         const char* fields[] = {"name", "vendor", "version", "description"};
         for (int i = 0; i < 4; ++i) {
           const char* field = info + i * 80;
           out.Line(std::string("  ") + fields[i] + ": " +
                    Quoted(std::string(field, strnlen(field, 80))));
         }
       });

  Step("The host starts the plug-in (ZVC_OnStart)", [&] { plugIn.onStart(); },
       [&] {
         // Compares the list's window procedure with the host's own. A difference after
         // ZVC_OnStart means the procedure was replaced.
         const bool hooked = GetWindowLongA(windows->messageList(), GWL_WNDPROC) !=
                             reinterpret_cast<LONG>(HostWindows::ListOwnProcA());
         out.Line(std::string("  the message list's window procedure is ") +
                  (hooked ? "now the plug-in's" : "still the host's own"));
         // Shows the value as it stands right after start, before any destination is set.
         ReportStoredDestinations();
       });

  Step("Alt+Delete before the mailbox has an archive folder",
       [&] {
         OpenFolder(kInbox);
         PressKey(plugIn, "Alt+Delete", VK_DELETE, kAltState);
       },
       ReportFocus);

  // The host's own items. ReportMenu compares the menu against this list to find the additions.
  const MenuItems folderMenuItems = {
      Text("新しいフォルダー(&N)", 201), Text("名前の変更(&M)", 202),
      Text("フォルダーを削除(&D)", 203), Separator(), Text("プロパティ(&R)", 204),
  };
  PopupMenu folderMenu(folderMenuItems);
  Step("Right-click on the folder \"保管\" in the folder tree (ZVC_OnMenuInit, type 2)",
       [&] {
         // The current folder is 保管 when the menu opens and when its item is picked, so that is
         // the folder the host reports to the plug-in.
         OpenFolder(kKeepFolder);
         out.Line("  host: ZVC_OnMenuInit(folder tree, its context menu, 2)");
         plugIn.onMenuInit(windows->folderTree(), folderMenu.get(), 2);
       },
       [&] { ReportMenu(folderMenu, folderMenuItems); });

  Step("The user picks the plug-in's item in the folder tree's menu",
       [&] { PickPluginItem(folderMenu); }, ReportStoredDestinations);

  const MenuItems listMenuItems = {
      Text("開く(&O)", 101),
      Text("返信(&R)", 102),
      Text("全員に返信(&A)", 103),
      Text("転送(&F)", 104),
      Separator(),
      Text("メールを削除(&D)                 Del", 105),
      Text("フラグ(&G)", 106),
  };
  PopupMenu listMenu(listMenuItems);
  Step("Right-click on a message in the inbox (ZVC_OnMenuInit, type 1)",
       [&] {
         OpenFolder(kInbox);
         out.Line("  host: ZVC_OnMenuInit(message list, its context menu, 1)");
         plugIn.onMenuInit(windows->messageList(), listMenu.get(), 1);
       },
       [&] { ReportMenu(listMenu, listMenuItems); });

  Step("The user picks the plug-in's item in the message list's menu",
       [&] { PickPluginItem(listMenu); });

  Step("Alt+Delete in the inbox", [&] { PressKey(plugIn, "Alt+Delete", VK_DELETE, kAltState); },
       ReportFocus);

  Step("The digit key 1 in the inbox", [&] { PressKey(plugIn, "1", '1', kPlainState); });

  // This and the next step send the same key. The second one runs with the archive folder already
  // current.
  Step("The digit key 2 in the inbox: open the archive folder",
       [&] { PressKey(plugIn, "2", '2', kPlainState); }, ReportCurrentFolder);

  Step("The digit key 2 again, now that the archive folder is open",
       [&] { PressKey(plugIn, "2", '2', kPlainState); }, ReportCurrentFolder);

  // Shared by reference between each step's action and its report.
  LRESULT clickResult = 0;
  Step("A plain double-click in the inbox",
       [&] {
         // Back to the inbox, since the key 2 steps may have changed the current folder.
         OpenFolder(kInbox);
         clickResult = DoubleClickList(false);
       },
       [&] { ReportDoubleClick(clickResult); });

  Step("Alt+double-click in the inbox", [&] { clickResult = DoubleClickList(true); },
       [&] { ReportDoubleClick(clickResult); });

  Step("Alt+Delete when the host cannot move the messages",
       [&] {
         // The host answers 0 only during this step and 1 again afterwards, so later moves
         // succeed.
         host.moveResult = 0;
         out.Line("  host: ZVA_MoveSelectedMessages will answer 0 (the folder has gone)");
         PressKey(plugIn, "Alt+Delete", VK_DELETE, kAltState);
         host.moveResult = 1;
       },
       ReportFocus);

  Step("The host closes (ZVC_OnExit)", [&] { plugIn.onExit(); });
}

int Demonstrate() {
  TestHost& host = TestHost::Instance();
  // Reset first, then a fixed state. displayNames gives the names the plug-in gets back from
  // GetFolderDisplayName.
  host.Reset();
  host.version = "2.00.06";
  host.currentMailbox = kMailbox;
  host.currentFolder = kInbox;
  host.displayNames[kInbox] = "受信箱";
  host.displayNames[kKeepFolder] = "保管";
  windows->ReportTo(host.windows);

  out.Line("zvarchive.dll demonstration: this program plays the mail client.");
  out.Line("  host version " + Quoted(*host.version) + ", mailbox " + Quoted(kMailbox) +
           ", folders " + Quoted(kInbox) + " (受信箱) and " + Quoted(kKeepFolder) + " (保管)");
  out.Line("  settings: HKCU is redirected to a scratch key holding an empty "
           "Software\\Ondrel\\Z2\\Settings");
  // The literals in this file are code page 932 bytes, and Wide converts with CP_ACP.
  if (GetACP() != 932) {
    out.Line("  note: the ANSI code page is " + std::to_string(GetACP()) +
             ", not 932; Japanese text will come out wrong");
  }

  PlugIn plugIn;
  out.Line("");
  out.Line(std::string("== The host loads the plug-in: LoadLibraryA(\"") + kDllName + "\")");
  // Cleared before LoadLibraryA, so any host calls made while the DLL loads are reported.
  host.calls.clear();
  plugIn.module = LoadLibraryA(kDllName);
  if (plugIn.module == nullptr) {
    // Read at once, before the reports can change the last error.
    const DWORD error = GetLastError();
    ReportHostCalls();
    ReportNewMessageBoxes();
    out.Line("  FAILED: " + std::string(kDllName) + " did not load (error " +
             std::to_string(error) + (error == ERROR_DLL_INIT_FAILED
                                          ? ": the plug-in refused this host"
                                          : error == ERROR_MOD_NOT_FOUND ? ": not found" : "") +
             ")");
    // Exit status 1 means the DLL did not load, 2 means an export is absent and 0 means the
    // session ran through. main returns this status.
    return 1;
  }
  ReportHostCalls();
  ReportNewMessageBoxes();

  std::vector<std::string> missing;
  for (const char* name : kExportNames) {
    if (GetProcAddress(plugIn.module, name) == nullptr) missing.push_back(name);
  }
  if (!missing.empty()) {
    for (const std::string& name : missing) out.Line("  FAILED: the DLL does not export " + name);
    FreeLibrary(plugIn.module);
    return 2;
  }
  out.Line("  all 16 ZVC_ callbacks are exported");
  Resolve(plugIn.module, "ZVC_OnStart", plugIn.onStart);
  Resolve(plugIn.module, "ZVC_OnExit", plugIn.onExit);
  Resolve(plugIn.module, "ZVC_OnMenuInit", plugIn.onMenuInit);
  Resolve(plugIn.module, "ZVC_OnKeyDispatch", plugIn.onKeyDispatch);
  Resolve(plugIn.module, "ZVC_OnPlugInInfo", plugIn.onPlugInInfo);

  RunSession(plugIn);

  // Checks that unloading gave the message list its own window procedure back.
  Step("The host unloads the plug-in (FreeLibrary)", [&] { FreeLibrary(plugIn.module); },
       [&] {
         const bool restored = GetWindowLongA(windows->messageList(), GWL_WNDPROC) ==
                               reinterpret_cast<LONG>(HostWindows::ListOwnProcA());
         out.Line(std::string("  the message list's window procedure is ") +
                  (restored ? "the host's own again" : "NOT the host's own"));
       });
  out.Line("");
  out.Line("The session ran to the end.");
  return 0;
}

}  // namespace

int main() {
  // The redirection comes before any object that may open the registry. It is undone only after
  // the block has destroyed the key, windows and catcher.
  RedirectCurrentUserToScratchKey();
  int status;
  {
    HostSettingsKey key;
    HostWindows hostWindows;
    MessageBoxCatcher boxCatcher;
    settingsKey = &key;
    windows = &hostWindows;
    catcher = &boxCatcher;
    // Set before Demonstrate, so every box shown gets an entry in boxIcons.
    boxCatcher.whileShown = RecordShownIcon;
    status = Demonstrate();
    catcher = nullptr;
    windows = nullptr;
    settingsKey = nullptr;
  }
  RestoreCurrentUserAndDeleteScratchKey();
  return status;
}
