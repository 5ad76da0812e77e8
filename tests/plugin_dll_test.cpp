// The built zvarchive.dll as the host sees it: loaded beside this executable, which exports every
// ZVA_ function, and driven only through its sixteen exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/testhost/DllUnderTest.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/HostWindows.h"
#include "tests/testhost/ListNeighbours.h"
#include "tests/testhost/MessageBoxCatcher.h"
#include "tests/testhost/TestHost.h"
#include "tests/testhost/TestMenus.h"

// Pushes `count` dword arguments (args[0] ends up nearest the return address, as stdcall and cdecl
// expect), calls `function`, and reports in `popped` how many argument bytes the callee took off
// the stack. ESP is restored here whatever the callee did; the callee's EAX is returned.
extern "C" uint32_t CallAndMeasurePop(const void* function, const uint32_t* args, int count,
                                      int* popped) __asm__("call_and_measure_pop");

// Saves EBP and the three callee-saved registers, then reads function at 8(%ebp), args at 12,
// count at 16 and popped at 20. EDI keeps ESP from before the pushes, and the loop pushes
// args[count-1] down to args[0]. EBX records ESP just before the call; afterwards ESP minus EBX is
// what the callee popped: 0 for cdecl, 4 per dword for stdcall. For {7, 5}, 5 is pushed first, so
// the callee gets a=7, b=5. EAX is not touched after the call.
__asm__(R"(
  .text
  .globl call_and_measure_pop
call_and_measure_pop:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  movl %esp, %edi
0:
  testl %ecx, %ecx
  jz 1f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 0b
1:
  movl %esp, %ebx
  call *8(%ebp)
  movl %esp, %ecx
  subl %ebx, %ecx
  movl %edi, %esp
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

namespace {

using Calls = std::vector<std::string>;

// An export as the host expects it: its name, its ordinal, and its number of dword arguments. The
// argument count sets both the stdcall decoration @4n the name must not carry and the bytes the
// export must pop.
struct ExportedCallback {
  const char* name;
  int ordinal;
  int argumentCount;
};

// All sixteen exports, with ordinals 1 to 16 in order.
const ExportedCallback kExports[] = {
    {"ZVC_OnStart", 1, 0},          {"ZVC_OnExit", 2, 0},        {"ZVC_OnMenuInit", 3, 3},
    {"ZVC_OnOpenFolder", 4, 1},     {"ZVC_OnOpenMail", 5, 1},    {"ZVC_OnEveryMinute", 6, 0},
    {"ZVC_OnOpenCompose", 7, 2},    {"ZVC_OnOutgoing", 8, 2},    {"ZVC_OnKeyDispatch", 9, 3},
    {"ZVC_OnRetrieve", 10, 2},      {"ZVC_OnSend", 11, 1},       {"ZVC_OnFinishRetrieve", 12, 1},
    {"ZVC_OnPlugInSetup", 13, 1},   {"ZVC_OnPlugInInfo", 14, 1}, {"ZVC_OnDragDrop", 15, 4},
    {"ZVC_OnBeforeFilter2", 16, 4},
};

// The callbacks the plug-in has nothing to do in.
const ExportedCallback kIdleCallbacks[] = {
    {"ZVC_OnExit", 2, 0},         {"ZVC_OnOpenFolder", 4, 1},  {"ZVC_OnOpenMail", 5, 1},
    {"ZVC_OnEveryMinute", 6, 0},  {"ZVC_OnOpenCompose", 7, 2}, {"ZVC_OnOutgoing", 8, 2},
    {"ZVC_OnRetrieve", 10, 2},    {"ZVC_OnSend", 11, 1},       {"ZVC_OnFinishRetrieve", 12, 1},
    {"ZVC_OnPlugInSetup", 13, 1}, {"ZVC_OnDragDrop", 15, 4},   {"ZVC_OnBeforeFilter2", 16, 4},
};

// The calls of one archive command through the DLL: the mailbox and folder reads, then the move to
// the folder stored for Box\.
const Calls kArchived = {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                         "ZVA_MoveSelectedMessages(\"Box\\保管\", 0)"};
// Only the list's own procedure saw the click; nothing of ours acted on it.
const Calls kOnlyHandedOn = {"message list: WM_LBUTTONDBLCLK"};
const Calls kOpened = {"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                       "ZVA_SetCurrentFolder(\"Box\\保管\")"};

// Lowercases byte by byte. The cast to unsigned char keeps bytes above 0x7F in the range tolower
// accepts.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Two uppercase hex digits per byte, separated by spaces, so bytes 0x83 0x41 read "83 41". A
// mismatch in the info record then shows byte by byte.
std::string Hex(const unsigned char* bytes, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (i != 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

class PluginDll : public ::testing::Test {
 protected:
  // Reports the test windows to the host for its window query, and sets the current mailbox, the
  // folder and the destination's display name. It also records the list's own procedure before any
  // load can replace it.
  PluginDll() {
    host().Reset();
    windows_.ReportTo(host().windows);
    host().currentMailbox = "Box\\";
    host().currentFolder = "Box\\Inbox";
    host().displayNames["Box\\保管"] = "保管";
    ownListProc_ = WindowProcOf(list());
  }
  ~PluginDll() override { SetAltKeyDown(false); }

  static TestHost& host() { return TestHost::Instance(); }
  HWND main() const { return windows_.main(); }
  HWND list() const { return windows_.messageList(); }

  // Loads the DLL and forgets what binding asked of the host.
  void Load() {
    // ASSERT_NE in a void function only returns from Load. Tests that must stop on a failed load
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(nullptr, plugin_.Load());
    host().calls.clear();
  }
  int Start() { return Call<OnStartFunction>("ZVC_OnStart"); }
  int Exit() { return Call<OnExitFunction>("ZVC_OnExit"); }
  int MenuInit(HMENU menu, int type) {
    return Call<OnMenuInitFunction>("ZVC_OnMenuInit", main(), menu, type);
  }
  int Key(int keyCode, int keyState) {
    return Call<OnKeyDispatchFunction>("ZVC_OnKeyDispatch", main(), keyCode, keyState);
  }
  int Info(char* record) { return Call<OnPlugInInfoFunction>("ZVC_OnPlugInInfo", record); }

  // A missing DLL or export fails the test instead of crashing it.
  template <typename Function, typename... Args>
  int Call(const char* name, Args... args) {
    const Function function = plugin_.Export<Function>(name);
    // Both the module and the export are checked, so a failed load becomes a test failure instead
    // of a call through null.
    if (plugin_.get() == nullptr || function == nullptr) {
      ADD_FAILURE() << name << " cannot be called";
      return -1;
    }
    return function(args...);
  }

  // Calls `name` with `count` of `args` through the measuring helper.
  uint32_t CallRaw(const char* name, const uint32_t* args, int count, int* popped) {
    const FARPROC function = plugin_.get() != nullptr ? plugin_.Address(name) : nullptr;
    if (function == nullptr) {
      ADD_FAILURE() << name << " cannot be called";
      // A nonzero result, so a caller expecting 0 also fails.
      return 0xBAD;
    }
    return CallAndMeasurePop(reinterpret_cast<const void*>(function), args, count, popped);
  }

  // The procedures of the host's other three windows, which the plug-in has no business with.
  std::vector<WNDPROC> OtherWindowProcs() const {
    return {WindowProcOf(main()), WindowProcOf(windows_.folderTree()),
            WindowProcOf(windows_.preview())};
  }

  // The list's procedure once the DLL is gone. Anything else left there points into unloaded code,
  // so the list's own is put back before a failing test destroys the window.
  WNDPROC ListProcAfterUnload() {
    const WNDPROC current = WindowProcOf(list());
    // The list's own procedure is put back before returning. The window's later destruction then
    // cannot call into the freed DLL, even when the check on the returned value fails.
    if (current != ownListProc_) SetWindowLongA(list(), GWL_WNDPROC, LONG(ownListProc_));
    return current;
  }

  // Picks the menu's item at `position` as the host does.
  void Pick(const PopupMenu& menu, int position) {
    // GetMenuItemID reads the identifier the host handed out at registration. PickCommand then
    // runs the command registered under it, with the main window.
    host().PickCommand(static_cast<int>(GetMenuItemID(menu.get(), position)), main());
  }

  // Torn down from the bottom: the DLL goes first, so it still finds the list window when unloaded.
  HostSettingsKey key_;
  HostWindows windows_;
  // A box nobody expected must not leave the test waiting for a person.
  MessageBoxCatcher catcher_;
  DllUnderTest plugin_;
  // Recorded in the constructor, before any load.
  WNDPROC ownListProc_ = nullptr;
};

const IMAGE_NT_HEADERS32* NtHeaders(HMODULE module) {
  const BYTE* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // Null unless the DOS signature matches. e_lfanew then gives the offset of the NT headers, whose
  // own signature is checked too.
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  return nt;
}

// The Japanese block of the version resource's texts.
constexpr wchar_t kStringBlock[] = L"\\StringFileInfo\\041104B0\\";

// The built DLL's version resource, read through version.dll as Explorer reads it. version.dll is
// looked up at run time so that the tests need no import library of their own.
class VersionResource {
 public:
  // Any step that fails leaves block_ empty, so IsRead is false and Value returns null.
  VersionResource() : versionDll_(LoadLibraryA("version.dll")) {
    if (versionDll_ == nullptr) return;
    const auto getSize = Function<DWORD(WINAPI*)(LPCWSTR, LPDWORD)>("GetFileVersionInfoSizeW");
    const auto getInfo =
        Function<BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID)>("GetFileVersionInfoW");
    query_ = Function<BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT)>("VerQueryValueW");
    if (getSize == nullptr || getInfo == nullptr || query_ == nullptr) return;
    const std::wstring path = DllUnderTestPath();
    DWORD handle = 0;
    // GetFileVersionInfoSizeW returns 0 on failure, which makes an empty vector.
    std::vector<BYTE> block(getSize(path.c_str(), &handle));
    const DWORD size = static_cast<DWORD>(block.size());
    if (size != 0 && getInfo(path.c_str(), 0, size, block.data())) block_ = std::move(block);
  }
  ~VersionResource() {
    // query_ points into version.dll, so the library is freed only together with this object.
    if (versionDll_ != nullptr) FreeLibrary(versionDll_);
  }
  // A copy would free version.dll a second time.
  VersionResource(const VersionResource&) = delete;
  VersionResource& operator=(const VersionResource&) = delete;

  bool IsRead() const { return !block_.empty(); }

  // The value at `path`, or nullptr when there is none; `length` as VerQueryValueW gives it.
  const void* Value(const wchar_t* path, UINT* length = nullptr) const {
    void* value = nullptr;
    UINT size = 0;
    // VerQueryValueW returns pointers into block_, which stay valid while this object lives.
    if (!IsRead() || !query_(block_.data(), path, &value, &size)) return nullptr;
    if (length != nullptr) *length = size;
    return value;
  }
  // A text of the Japanese block; empty when there is none.
  std::wstring Text(const wchar_t* name) const {
    const void* value = Value((std::wstring(kStringBlock) + name).c_str());
    // The value is a NUL-terminated UTF-16 text and is copied up to its NUL.
    return value == nullptr ? std::wstring() : static_cast<const wchar_t*>(value);
  }
  const VS_FIXEDFILEINFO* Fixed() const {
    UINT length = 0;
    const void* value = Value(L"\\", &length);
    // The root path gives the fixed information. Any other length means it is absent or malformed.
    return length == sizeof(VS_FIXEDFILEINFO) ? static_cast<const VS_FIXEDFILEINFO*>(value)
                                              : nullptr;
  }

 private:
  template <typename Pointer>
  Pointer Function(const char* name) const {
    // The FARPROC from GetProcAddress is cast through void* to the typed pointer.
    return reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(versionDll_, name)));
  }

  HMODULE versionDll_;
  BOOL(WINAPI* query_)(LPCVOID, LPCWSTR, LPVOID*, PUINT) = nullptr;
  std::vector<BYTE> block_;
};

// A NUL-terminated code page 932 text as UTF-16.
std::wstring FromCodePage932(const char* text) {
  const int units = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
  // The first call counts units including the NUL: 1 means an empty text, and 0 means a failed
  // conversion.
  if (units <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(932, 0, text, -1, &wide[0], units);
  // Drops the NUL that the conversion wrote.
  wide.resize(static_cast<size_t>(units - 1));
  return wide;
}

// A version's four numbers as the resource's texts write them.
std::wstring VersionText(DWORD high, DWORD low) {
  return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." +
         std::to_wstring(HIWORD(low)) + L"." + std::to_wstring(LOWORD(low));
}

// noinline keeps each a real call whose stack cleanup can be measured. The caller removes cdecl's
// 8 argument bytes, while the stdcall callee removes them itself.
__attribute__((noinline)) int __cdecl SubtractCdecl(int a, int b) { return a - b; }
__attribute__((noinline)) int WINAPI SubtractStdcall(int a, int b) { return a - b; }

}  // namespace

// The measuring helper itself, on callees whose conventions the compiler chose.
TEST(PluginDllPopMeasurement, TellsCalleeCleanupFromCallerCleanupAndKeepsArgumentOrder) {
  const uint32_t args[] = {7, 5};
  int popped = -1;
  // The result is 7 − 5 = 2 only when args[0] arrives as the first parameter.
  EXPECT_EQ(2u, CallAndMeasurePop(reinterpret_cast<const void*>(&SubtractCdecl), args, 2, &popped));
  EXPECT_EQ(0, popped);
  popped = -1;
  EXPECT_EQ(2u,
            CallAndMeasurePop(reinterpret_cast<const void*>(&SubtractStdcall), args, 2, &popped));
  EXPECT_EQ(8, popped);
}

TEST_F(PluginDll, ExportsEachCallbackByNameAndOrdinalUndecorated) {
  Load();
  for (const ExportedCallback& callback : kExports) {
    const FARPROC byName = plugin_.Address(callback.name);
    EXPECT_NE(nullptr, byName) << callback.name;
    EXPECT_EQ(byName, GetProcAddress(plugin_.get(), MAKEINTRESOURCEA(callback.ordinal)))
        << callback.name << " @" << callback.ordinal;
    // The stdcall decoration is "@" and four times the dword count, as in ZVC_OnMenuInit@12.
    // Neither it nor the leading-underscore forms may be exported.
    const std::string suffix = "@" + std::to_string(4 * callback.argumentCount);
    for (const std::string& decorated :
         {std::string(callback.name) + suffix, "_" + std::string(callback.name) + suffix,
          "_" + std::string(callback.name)}) {
      EXPECT_EQ(nullptr, plugin_.Address(decorated.c_str())) << decorated;
    }
  }
  // Ordinal 17 lies past the sixteenth export.
  EXPECT_EQ(nullptr, GetProcAddress(plugin_.get(), MAKEINTRESOURCEA(17)));
}

TEST_F(PluginDll, ExportDirectoryHoldsExactlyTheSixteenNames) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const IMAGE_NT_HEADERS32* nt = NtHeaders(plugin_.get());
  ASSERT_NE(nullptr, nt);
  // The 32-bit header type and CallAndMeasurePop both depend on an i386 image.
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(0u, entry.VirtualAddress);
  const BYTE* base = reinterpret_cast<const BYTE*>(plugin_.get());
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  // A base of 1 makes the ordinals run from 1.
  EXPECT_EQ(1u, exports->Base);
  EXPECT_EQ(16u, exports->NumberOfFunctions);
  ASSERT_EQ(16u, exports->NumberOfNames);

  // Parallel arrays: names[i] is the RVA of a name, and nameOrdinals[i] is an index counted from
  // Base, so the export's ordinal is Base plus that index.
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* nameOrdinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  std::map<std::string, int> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    found[reinterpret_cast<const char*>(base + names[i])] =
        static_cast<int>(exports->Base + nameOrdinals[i]);
  }
  std::map<std::string, int> expected;
  for (const ExportedCallback& callback : kExports) expected[callback.name] = callback.ordinal;
  EXPECT_EQ(expected, found);
}

TEST_F(PluginDll, ImportsOnlySystemLibraries) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const IMAGE_NT_HEADERS32* nt = NtHeaders(plugin_.get());
  ASSERT_NE(nullptr, nt);
  const BYTE* base = reinterpret_cast<const BYTE*>(plugin_.get());
  std::set<std::string> imported;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(0u, imports.VirtualAddress);
  // The descriptor array ends with a zeroed entry, found by its zero Name.
  for (const auto* descriptor =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    imported.insert(Lower(reinterpret_cast<const char*>(base + descriptor->Name)));
  }
  // A delay-loaded runtime DLL would be as much of a dependency as an imported one.
  const IMAGE_DATA_DIRECTORY& delayed =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
  if (delayed.VirtualAddress != 0) {
    for (const auto* descriptor =
             reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*>(base + delayed.VirtualAddress);
         descriptor->DllNameRVA != 0; ++descriptor) {
      imported.insert(Lower(reinterpret_cast<const char*>(base + descriptor->DllNameRVA)));
    }
  }

  // Only system DLLs are allowed; names starting with api-ms-win- are the system's API sets and
  // count as system DLLs.
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "advapi32.dll",
                                         "msvcrt.dll",   "ntdll.dll",  "version.dll"};
  // kernel32.dll must be imported exactly once.
  EXPECT_EQ(1u, imported.count("kernel32.dll"));
  for (const std::string& name : imported) {
    const bool forwarder = name.rfind("api-ms-win-", 0) == 0;
    EXPECT_TRUE(allowed.count(name) == 1 || forwarder) << name;
  }
}

TEST_F(PluginDll, EachCallbackTakesItsOwnArgumentsOffTheStackAndReturnsZero) {
  Load();
  PopupMenu menu({Text("開く", 1)});
  char record[400] = {};
  struct Case {
    const char* name;
    std::vector<uint32_t> args;
  };
  const uint32_t h = 0x11111111;
  // ZVC_OnPlugInInfo gets a real buffer and ZVC_OnMenuInit a real menu with an unhandled type.
  // ZVC_OnKeyDispatch gets an unbound key, and ZVC_OnExit comes last.
  const Case cases[] = {
      {"ZVC_OnPlugInInfo", {reinterpret_cast<uint32_t>(record)}},
      {"ZVC_OnStart", {}},
      {"ZVC_OnMenuInit",
       {reinterpret_cast<uint32_t>(main()), reinterpret_cast<uint32_t>(menu.get()), 7}},
      {"ZVC_OnKeyDispatch", {reinterpret_cast<uint32_t>(main()), 'A', 0x20}},
      {"ZVC_OnOpenFolder", {h}},
      {"ZVC_OnOpenMail", {h}},
      {"ZVC_OnEveryMinute", {}},
      {"ZVC_OnOpenCompose", {h, 2 * h}},
      {"ZVC_OnOutgoing", {h, 2 * h}},
      {"ZVC_OnRetrieve", {h, 2 * h}},
      {"ZVC_OnSend", {h}},
      {"ZVC_OnFinishRetrieve", {h}},
      {"ZVC_OnPlugInSetup", {h}},
      {"ZVC_OnDragDrop", {h, 2 * h, 3 * h, 4 * h}},
      {"ZVC_OnBeforeFilter2", {h, 2 * h, 3 * h, 4 * h}},
      {"ZVC_OnExit", {}},
  };
  for (const Case& c : cases) {
    int popped = -1;
    const uint32_t result =
        CallRaw(c.name, c.args.data(), static_cast<int>(c.args.size()), &popped);
    EXPECT_EQ(0u, result) << c.name;
    // Four bytes per pushed dword means the callee popped its own arguments, as stdcall requires;
    // 0 would mean cdecl.
    EXPECT_EQ(static_cast<int>(4 * c.args.size()), popped) << c.name;
  }
  // Only start calls the host; the unbound key and menu type 7 ask nothing of it.
  EXPECT_EQ(Calls{"ZVA_GetWindowHandles()"}, host().calls) << "only the start-up asks the host";
  EXPECT_EQ(MenuItems{Text("開く", 1)}, menu.Read()) << "menu type 7 adds nothing";
}

TEST_F(PluginDll, IdleCallbacksReturnZeroAndCallNothingWhateverTheArguments) {
  // Arbitrary, zero, all-ones and sign-boundary words, pushed whatever the callback's parameter
  // types are.
  const uint32_t argumentSets[][4] = {
      {0x11111111, 0x22222222, 0x33333333, 0x44444444},
      {0, 0, 0, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x80000000, 0x7FFFFFFF, 1, 0xDEADBEEF},
  };
  Load();
  // Run before and after start, so the idle callbacks are also checked once start has taken over
  // the list.
  for (const bool started : {false, true}) {
    if (started) {
      EXPECT_EQ(0, Start());
      host().calls.clear();
    }
    for (const ExportedCallback& callback : kIdleCallbacks) {
      for (const auto& args : argumentSets) {
        int popped = -1;
        // Each set has four words, but only argumentCount of them are pushed.
        const uint32_t result = CallRaw(callback.name, args, callback.argumentCount, &popped);
        EXPECT_EQ(0u, result) << callback.name << (started ? " after start" : "");
        EXPECT_EQ(4 * callback.argumentCount, popped) << callback.name;
      }
    }
    EXPECT_EQ(Calls{}, host().calls) << (started ? "after start" : "before start");
  }
}

TEST_F(PluginDll, InfoRecordHoldsTheFourTextsAndNothingElse) {
  // Field 0 spelled out in code page 932: ア 83 41, ー 81 5B, カ 83 4A, イ 83 43, ブ 83 75,
  // プ 83 76, ラ 83 89, グ 83 4F, イ 83 43, ン 83 93.
  const char kName[] =
      "Zarvik!"
      "\x83\x41\x81\x5B\x83\x4A\x83\x43\x83\x75\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93";
  const char kDescription[] =
      "簡単な操作でメールを特定のフォルダーにアーカイブする機能を提供します。";
  ASSERT_STREQ(kName, "Zarvik!アーカイブプラグイン");
  ASSERT_EQ(70u, std::strlen(kDescription));

  // The expected record has four 80-byte fields, at 0, 80, 160 and 240, each ending in its NUL.
  // The 0xCC fill marks bytes the plug-in must not write, so each field's padding and the bytes
  // from 320 on must keep it.
  unsigned char expected[400];
  std::memset(expected, 0xCC, sizeof expected);
  std::memcpy(expected + 0, kName, sizeof kName);
  std::memcpy(expected + 80, "Quenlow", 8);
  // "1.1" is copied with its NUL: 4 bytes.
  std::memcpy(expected + 160, "1.1", 4);
  std::memcpy(expected + 240, kDescription, sizeof kDescription);

  Load();
  for (const bool started : {false, true}) {
    if (started) {
      EXPECT_EQ(0, Start());
    }
    unsigned char record[400];
    std::memset(record, 0xCC, sizeof record);
    EXPECT_EQ(0, Info(reinterpret_cast<char*>(record)));
    for (int field = 0; field < 5; ++field) {
      // Compared as hex text, one 80-byte field at a time, so a mismatch names the field and shows
      // its bytes.
      EXPECT_EQ(Hex(expected + 80 * field, 80), Hex(record + 80 * field, 80))
          << "bytes " << 80 * field << ".." << 80 * field + 79
          << (started ? " after start" : " before start");
    }
    // The description's NUL sits at byte 310, inside its field.
    EXPECT_EQ(70u, std::strlen(reinterpret_cast<const char*>(record + 240)));
  }
}

TEST_F(PluginDll, VersionResourceNamesThePlugIn) {
  const VersionResource resource;
  ASSERT_TRUE(resource.IsRead());

  UINT length = 0;
  // Translation holds one language and code-page pair: 0x0411 with code page 1200, UTF-16,
  // matching kStringBlock's name.
  const void* value = resource.Value(L"\\VarFileInfo\\Translation", &length);
  ASSERT_NE(nullptr, value);
  ASSERT_EQ(4u, length);
  EXPECT_EQ(0x0411, static_cast<const WORD*>(value)[0]);
  EXPECT_EQ(1200, static_cast<const WORD*>(value)[1]);

  // アーカイブプラグイン as UTF-16 units.
  const std::wstring kName = L"Zarvik!\x30A2\x30FC\x30AB\x30A4\x30D6\x30D7\x30E9\x30B0\x30A4\x30F3";
  ASSERT_EQ(kName, L"Zarvik!アーカイブプラグイン");
  const struct {
    const wchar_t* name;
    std::wstring text;
  } strings[] = {
      {L"FileDescription", kName},
      {L"ProductName", kName},
      {L"CompanyName", L"Quenlow"},
  };
  for (const auto& s : strings) {
    ASSERT_NE(nullptr, resource.Value((std::wstring(kStringBlock) + s.name).c_str())) << s.name;
    EXPECT_EQ(s.text, resource.Text(s.name));
  }

  const VS_FIXEDFILEINFO* fixed = resource.Fixed();
  ASSERT_NE(nullptr, fixed);
  EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
  // 0x00010001 with 0 below it is version 1.1.0.0.
  EXPECT_EQ(0x00010001u, fixed->dwFileVersionMS);
  EXPECT_EQ(0u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00010001u, fixed->dwProductVersionMS);
  EXPECT_EQ(0u, fixed->dwProductVersionLS);
  EXPECT_EQ(DWORD(VFT_DLL), fixed->dwFileType);
}

// Both come from one name, one vendor and the file VERSION, whatever they hold.
TEST_F(PluginDll, InfoRecordAndVersionResourceTellTheSameNameVendorAndVersion) {
  const VersionResource resource;
  ASSERT_TRUE(resource.IsRead());
  const VS_FIXEDFILEINFO* fixed = resource.Fixed();
  ASSERT_NE(nullptr, fixed);
  Load();
  char record[320] = {};
  ASSERT_EQ(0, Info(record));
  // The record holds code page 932 text and the resource holds UTF-16, so both are compared as
  // UTF-16.
  const std::wstring name = FromCodePage932(record);
  const std::wstring vendor = FromCodePage932(record + 80);
  const std::wstring version = FromCodePage932(record + 160);
  ASSERT_FALSE(name.empty() || vendor.empty() || version.empty());

  EXPECT_EQ(name, resource.Text(L"ProductName"));
  EXPECT_EQ(name, resource.Text(L"FileDescription"));
  EXPECT_EQ(vendor, resource.Text(L"CompanyName"));
  // The resource gives four numbers: a record's "1.1" is 1.1.0.0 there.
  std::wstring fourNumbers = version;
  // Appends ".0" until there are three dots. "1.1" has one dot, so two are added.
  for (auto dots = std::count(version.begin(), version.end(), L'.'); dots < 3; ++dots) {
    fourNumbers += L".0";
  }
  EXPECT_EQ(fourNumbers, resource.Text(L"FileVersion"));
  EXPECT_EQ(fourNumbers, resource.Text(L"ProductVersion"));
  EXPECT_EQ(fourNumbers, VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  EXPECT_EQ(fourNumbers, VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
}

TEST_F(PluginDll, StartAsksOnlyForTheWindowsCreatesAnEmptyValueAndTakesOverTheList) {
  ASSERT_EQ(std::nullopt, key_.Read(L"ARCFolder"));
  const std::vector<WNDPROC> others = OtherWindowProcs();
  Load();
  EXPECT_EQ(ownListProc_, WindowProcOf(list())) << "loading alone touches no window";
  EXPECT_EQ(0, Start());
  EXPECT_EQ(Calls{"ZVA_GetWindowHandles()"}, host().calls);
  // An empty REG_SZ: only the two-byte wide NUL.
  EXPECT_EQ((RawValue{REG_SZ, {0x00, 0x00}}), key_.Read(L"ARCFolder"));
  EXPECT_NE(ownListProc_, WindowProcOf(list()));
  // Start takes over the list but leaves the other three windows' procedures as they were.
  EXPECT_EQ(others, OtherWindowProcs());
}

TEST_F(PluginDll, StartLoadsTheStoredDestinationsForTheKeys) {
  // Written before the load so that start reads it into the destination table.
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  EXPECT_EQ(0, Start());
  EXPECT_EQ(kStoredBoxArchive, key_.Read(L"ARCFolder")) << "a stored value is left as it is";
  host().calls.clear();
  SetFocus(list());
  EXPECT_EQ(0, Key(VK_DELETE, 0xFE));
  EXPECT_EQ(kArchived, host().calls);
  EXPECT_EQ(list(), GetFocus());
}

TEST_F(PluginDll, WithoutAListWindowStartTouchesNoWindowButTheMenuCommandsWork) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  // Slot 2 of the reported windows is the list; null there means the host named no list window.
  host().windows[2] = nullptr;
  const std::vector<WNDPROC> others = OtherWindowProcs();
  Load();
  EXPECT_EQ(0, Start());
  EXPECT_EQ(Calls{"ZVA_GetWindowHandles()"}, host().calls);
  EXPECT_EQ(ownListProc_, WindowProcOf(list()));
  EXPECT_EQ(others, OtherWindowProcs()) << "no other window stands in for the list";

  // When no list was named, the keys do not act, whether the focus is null or on the real list.
  for (HWND focused : {HWND(nullptr), list()}) {
    SetFocus(focused);
    ASSERT_EQ(focused, GetFocus());
    host().calls.clear();
    EXPECT_EQ(0, Key(VK_DELETE, 0xFE));
    EXPECT_EQ(0, Key('1', 0x20));
    EXPECT_EQ(0, Key('2', 0x20));
    EXPECT_EQ(Calls{}, host().calls) << "focus " << focused;
  }

  SetAltKeyDown(true);
  host().calls.clear();
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kOnlyHandedOn, host().calls);
  SetAltKeyDown(false);

  PopupMenu menu({Text("メールを削除(&D)", 1)});
  EXPECT_EQ(0, MenuInit(menu.get(), 1));
  host().calls.clear();
  // Position 2 is the archive item, after the anchor at 0 and the separator at 1.
  Pick(menu, 2);
  EXPECT_EQ(kArchived, host().calls) << "the stored destination was loaded";
}

TEST_F(PluginDll, StartUsesOnlyTheThirdWindow) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  // Made-up handles fill the other slots. The list from slot 2 is still taken over, and both the
  // key and the click work on it.
  host().windows[0] = reinterpret_cast<HWND>(0x1234);
  host().windows[1] = reinterpret_cast<HWND>(0x5678);
  host().windows[3] = reinterpret_cast<HWND>(0x9ABC);
  Load();
  EXPECT_EQ(0, Start());
  EXPECT_NE(ownListProc_, WindowProcOf(list()));

  host().calls.clear();
  SetFocus(list());
  EXPECT_EQ(0, Key(VK_DELETE, 0xFE));
  EXPECT_EQ(kArchived, host().calls);

  host().calls.clear();
  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls);
}

TEST_F(PluginDll, AWholeSessionThroughTheExports) {
  Load();
  ASSERT_EQ(0, Start());
  const std::vector<CaughtMessageBox>& boxes = catcher_.Boxes();

  // The folder tree's menu: make the current folder the mailbox's archive folder.
  host().currentFolder = "Box\\保管";
  PopupMenu folderMenu({Text("新しいフォルダー", 1), Text("名前の変更", 2)});
  EXPECT_EQ(0, MenuInit(folderMenu.get(), 2));
  const MenuItems folderItems = folderMenu.Read();
  ASSERT_EQ(4u, folderItems.size());
  EXPECT_EQ(Separator(), folderItems[2]);
  EXPECT_EQ(Text("アーカイブ先に設定する(&J)", static_cast<UINT>(host().commands.back().id)),
            folderItems[3]);
  host().calls.clear();
  // Position 3 is the destination item, after the two original items and the separator.
  Pick(folderMenu, 3);
  // The command reads the mailbox and folder, then asks for the folder's display name for its
  // message box.
  EXPECT_EQ((Calls{"ZVA_GetCurrentMailBox()", "ZVA_GetCurrentFolder()",
                   "ZVA_GetFolderDisplayName(\"Box\\保管\")"}),
            host().calls);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("\"保管\" がアーカイブ先に設定されました。", boxes[0].text);
  // Comparing the first nine bytes pins the message's encoding, whatever way the source literal is
  // read.
  EXPECT_EQ(std::string("\x22\x95\xDB\x8A\xC7\x22\x20\x82\xAA"), boxes[0].text.substr(0, 9));
  EXPECT_FALSE(boxes[0].hasIcon);
  EXPECT_EQ(main(), boxes[0].owner);
  // The stored value equals what the other tests write before loading.
  EXPECT_EQ(kStoredBoxArchive, key_.Read(L"ARCFolder"));

  // The message list's menu: archive the selection.
  host().currentFolder = "Box\\Inbox";
  PopupMenu listMenu({Text("開く", 1), Text("メールを削除(&D)", 2), Text("印刷", 3)});
  EXPECT_EQ(0, MenuInit(listMenu.get(), 1));
  const MenuItems listItems = listMenu.Read();
  ASSERT_EQ(5u, listItems.size());
  EXPECT_EQ(Separator(), listItems[2]);
  EXPECT_EQ(Text("メールをアーカイブ(&J)              Alt+Del",
                 static_cast<UINT>(host().commands.back().id)),
            listItems[3]);
  EXPECT_EQ(Text("印刷", 3), listItems[4]);
  host().calls.clear();
  Pick(listMenu, 3);
  EXPECT_EQ(kArchived, host().calls);

  // The keys, with a host that takes the focus away when it changes folders.
  host().focusOnFolderChange = windows_.folderTree();
  const struct {
    int keyCode;
    int keyState;
    Calls calls;
  } keys[] = {
      {VK_DELETE, 0xFE, kArchived},
      {'1', 0x20, kArchived},
      {'2', 0x20, kOpened},
  };
  for (const auto& key : keys) {
    host().currentFolder = "Box\\Inbox";
    host().calls.clear();
    SetFocus(list());
    EXPECT_EQ(0, Key(key.keyCode, key.keyState));
    EXPECT_EQ(key.calls, host().calls) << std::hex << key.keyState << "/" << key.keyCode;
    EXPECT_EQ(list(), GetFocus()) << std::hex << key.keyState << "/" << key.keyCode;
  }

  // Alt+double-click on the list.
  host().currentFolder = "Box\\Inbox";
  host().calls.clear();
  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls);
  // The destination command's box is still the only one shown.
  EXPECT_EQ(1u, boxes.size()) << "no other box on the way";
}

TEST_F(PluginDll, UnloadingPutsTheListsOwnProcedureBack) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  ASSERT_EQ(0, Start());
  ASSERT_NE(ownListProc_, WindowProcOf(list()));
  EXPECT_TRUE(plugin_.Unload());
  ASSERT_EQ(nullptr, GetModuleHandleA(kDllUnderTestName)) << "really unloaded";
  // Unloading with ours on top must already have restored the list's procedure. Otherwise
  // ListProcAfterUnload would repair it, and this check would fail.
  ASSERT_EQ(ownListProc_, ListProcAfterUnload());
  SetAltKeyDown(true);
  host().calls.clear();
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kOnlyHandedOn, host().calls);
}

TEST_F(PluginDll, UnloadingLeavesAProcedureInstalledLaterOnTop) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  ASSERT_EQ(0, Start());
  // Another procedure installed over ours; procedureBelowLater keeps the procedure that
  // SetWindowLongA replaced.
  procedureBelowLater = reinterpret_cast<WNDPROC>(
      SetWindowLongA(list(), GWL_WNDPROC, reinterpret_cast<LONG>(&LaterProcedure)));
  ASSERT_NE(ownListProc_, procedureBelowLater);
  SetAltKeyDown(true);
  host().calls.clear();
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  // The click still archives, so the chain passes through ours below LaterProcedure.
  EXPECT_EQ(kArchivedThenHandedOn, host().calls) << "the chain works before unloading";

  EXPECT_TRUE(plugin_.Unload());
  ASSERT_EQ(nullptr, GetModuleHandleA(kDllUnderTestName));
  // LaterProcedure now forwards into unloaded code, so the list gets its own back here too.
  EXPECT_EQ(&LaterProcedure, ListProcAfterUnload());
}

// Nothing of ours is left where a live window would call it, so exit and unload take the DLL out
// of the process. (A later procedure on ours on a live list keeps it in: plugin_dll_pin_test.cpp.)
TEST_F(PluginDll, ExitThenUnloadTakesTheDllOutWhenNoProcedureSitsOnOurs) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  const struct {
    const char* situation;
    HWND reportedList;
  } cases[] = {
      {"ours on top of the list", list()},
      {"no list window reported", nullptr},
  };
  for (const auto& c : cases) {
    host().windows[2] = c.reportedList;
    // Each case loads afresh, since the previous case unloaded the DLL.
    Load();
    ASSERT_EQ(0, Start()) << c.situation;
    EXPECT_EQ(0, Exit()) << c.situation;
    EXPECT_TRUE(plugin_.Unload()) << c.situation;
    ASSERT_FALSE(DllUnderTestIsLoaded()) << c.situation;
    // With ours on top, unloading restored the list's procedure. With no list reported, the
    // procedure was never replaced.
    ASSERT_EQ(ownListProc_, ListProcAfterUnload()) << c.situation;
    SetAltKeyDown(true);
    host().calls.clear();
    EXPECT_EQ(0x1234, SendDoubleClick(list())) << c.situation;
    EXPECT_EQ(kOnlyHandedOn, host().calls) << c.situation;
    SetAltKeyDown(false);
  }
}

TEST_F(PluginDll, ExitAfterTheListIsGoneLetsTheUnloadTakeTheDllOut) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  ASSERT_EQ(0, Start());
  procedureBelowLater = reinterpret_cast<WNDPROC>(
      SetWindowLongA(list(), GWL_WNDPROC, reinterpret_cast<LONG>(&LaterProcedure)));
  // The list is destroyed with LaterProcedure still on ours, leaving no window that could call
  // into the DLL.
  ASSERT_TRUE(DestroyWindow(list()));
  EXPECT_EQ(0, Exit());
  EXPECT_TRUE(plugin_.Unload());
  EXPECT_FALSE(DllUnderTestIsLoaded()) << "no window is left to call into it";
}

TEST_F(PluginDll, ExitLeavesTheListProcedureWorking) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  ASSERT_EQ(0, Start());
  host().calls.clear();
  EXPECT_EQ(0, Exit());
  // Exit asks nothing of the host and leaves our procedure installed and working.
  EXPECT_EQ(Calls{}, host().calls);
  EXPECT_NE(ownListProc_, WindowProcOf(list()));
  SetAltKeyDown(true);
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls);
}

TEST_F(PluginDll, ASecondStartInstallsNothingTwice) {
  key_.Write(L"ARCFolder", kStoredBoxArchive);
  Load();
  ASSERT_EQ(0, Start());
  ASSERT_EQ(0, Start());
  // Each start asks for the windows again, but the second installs nothing more.
  EXPECT_EQ((Calls{"ZVA_GetWindowHandles()", "ZVA_GetWindowHandles()"}), host().calls);
  SetAltKeyDown(true);
  host().calls.clear();
  HostWindows::ListMessages().clear();
  EXPECT_EQ(0x1234, SendDoubleClick(list()));
  EXPECT_EQ(kArchivedThenHandedOn, host().calls) << "archived once, handed on once";
  // One message reached the list, so the click was handed on only once.
  EXPECT_EQ(1u, HostWindows::ListMessages().size());
  EXPECT_TRUE(plugin_.Unload());
  EXPECT_EQ(ownListProc_, ListProcAfterUnload())
      << "the list's own procedure, not ours, comes back";
}
