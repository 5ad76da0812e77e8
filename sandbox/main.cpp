// The sandbox mail client: a window over a mail store on disk that loads plug-in DLLs as the
// client does, and can play a script of user actions against itself.
//   sandbox.exe [--store DIR] [--plugins DIR] [--script FILE] [--transcript FILE]
//               [--scratch-registry] [--time-limit SECONDS]
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/Handles.h"
#include "sandbox/base/ScratchRegistry.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/plugins/SettingsKey.h"
#include "sandbox/script/ScriptLanguage.h"
#include "sandbox/script/ScriptRunner.h"
#include "sandbox/script/ScriptVerbs.h"
#include "sandbox/script/StoreReport.h"
#include "sandbox/store/MailStore.h"
#include "sandbox/window/ClientWindow.h"

namespace {

// Defaults are the folders "store" and "plugins" relative to the working directory. An empty
// script means no script runs, and an empty transcript sends the log to standard output.
struct Options {
  std::wstring store = L"store";
  std::wstring plugins = L"plugins";
  std::wstring script;
  std::wstring transcript;
  bool scratchRegistry = false;
  // It reaches ScriptRunner in milliseconds. The largest accepted value, one day, is 86,400 s, or
  // 86,400,000 ms, which fits in a DWORD.
  DWORD timeLimitSeconds = 180;  // only a guard against a run that hangs
};

// Walks the arguments after the program name and stops at the first bad one, leaving its message
// in *error. When an option is given twice, the later value wins.
bool ParseOptions(Options* options, std::wstring* error) {
  int count = 0;
  const UniqueLocal<wchar_t**> owned(CommandLineToArgvW(GetCommandLineW(), &count));
  wchar_t** const arguments = owned.get();
  const struct {
    const wchar_t* name;
    std::wstring* value;
  } kValued[] = {{L"--store", &options->store},
                 {L"--plugins", &options->plugins},
                 {L"--script", &options->script},
                 {L"--transcript", &options->transcript}};
  bool ok = true;
  // `ok` is part of the loop condition, so parsing halts on the first error and *error describes
  // that argument.
  for (int i = 1; i < count && ok; ++i) {
    const std::wstring argument = arguments[i];
    if (argument == L"--scratch-registry") {
      options->scratchRegistry = true;
      continue;
    }
    if (argument == L"--time-limit") {
      constexpr unsigned long kOneDay = 24 * 60 * 60;
      // A missing value gives 0, which the range check rejects. wcstoul also yields 0 for "abc",
      // and ignores trailing text, so "90s" is taken as 90.
      const unsigned long seconds = i + 1 < count ? std::wcstoul(arguments[++i], nullptr, 10) : 0;
      ok = seconds > 0 && seconds <= kOneDay;
      if (!ok) *error = L"--time-limit needs a number of seconds from 1 to " + std::to_wstring(kOneDay);
      // This is stored even when out of range, but ParseOptions then returns false and main exits
      // before reading it.
      options->timeLimitSeconds = static_cast<DWORD>(seconds);
      continue;
    }
    // Any other argument must be a valued option followed by its value. A valued option that is
    // the last argument counts as incomplete.
    ok = false;
    for (const auto& option : kValued) {
      if (argument == option.name && i + 1 < count) {
        *option.value = WindowsPath(arguments[++i]);
        ok = true;
      }
    }
    if (!ok) *error = L"unknown or incomplete option: " + argument;
  }
  return ok;
}

// Reads in 4096-byte chunks until ReadFile fails or reports zero bytes (end of file). *ok only
// says whether the file opened, so a read that fails midway returns the bytes read so far with *ok
// true.
std::string ReadWholeFile(const std::wstring& path, bool* ok) {
  std::string bytes;
  const UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  *ok = static_cast<bool>(file);
  if (!*ok) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

// One run of the client, from start to close.
void RunClient(MailStore& store, const Options& options, ScriptRunner* runner) {
  Log().Line(L"");
  Log().Line(L"== the client starts ==");
  // The settings key is the client's: it makes it when it is missing, before any plug-in loads.
  if (CreateSettingsKeyIfMissing()) {
    Log().Line(L"  created the settings key HKEY_CURRENT_USER\\" + std::wstring(kSettingsKeyPath));
  }
  store.Rescan();
  // The host is declared before the window, so the window is destroyed first. Then ~PluginHost
  // runs ExitAndUnloadAll.
  PluginHost plugins;
  ClientWindow client(store, plugins);
  Log().Line(L"  loading the plug-ins in " + options.plugins + L":");
  const std::vector<std::wstring> problems = plugins.LoadAll(options.plugins);
  plugins.StartAll();
  // The folder shown first stays named: the plug-ins' news comes after it.
  std::wstring status = client.ShownFolderText() + L"。プラグイン " +
                        std::to_wstring(plugins.plugins().size()) + L" 個を読み込みました";
  for (const std::wstring& problem : problems) status += L"。" + problem;
  client.SetStatus(status);
  if (runner != nullptr) runner->ClientStarted();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Texts handed to plug-ins through Hand live only until the next message is taken.
    plugins.ReleaseHandedTexts();  // no plug-in code runs between two messages
    // PreTranslate is asked only while the main window exists. A message it reports as used up is
    // neither translated nor dispatched.
    const bool usedUp = client.main() != nullptr &&
                        Guarded(L"the key handling", false, [&] { return client.PreTranslate(message); });
    if (usedUp) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Log().Line(L"== the client has closed ==");
  if (runner != nullptr) runner->ClientClosed(plugins.stayedLoaded());
}

}  // namespace

// Exits with 2 for bad options, a transcript that cannot be opened, or a script that cannot be
// read or parsed. Otherwise it returns the runner's exit code, or 0 with no script.
int main() {
  Options options;
  std::wstring error;
  if (!ParseOptions(&options, &error)) {
    Log().UseStandardOutput();
    Log().Line(error);
    Log().Line(L"usage: sandbox.exe [--store DIR] [--plugins DIR] [--script FILE] [--transcript FILE] "
               L"[--scratch-registry] [--time-limit SECONDS]");
    return 2;
  }
  if (options.transcript.empty()) Log().UseStandardOutput();
  else if (!Log().OpenFile(options.transcript)) return 2;

  std::unique_ptr<ScriptRunner> runner;
  if (!options.script.empty()) {
    bool read = false;
    const std::string text = ReadWholeFile(options.script, &read);
    std::vector<ScriptStep> steps;
    if (!read) error = L"cannot read the script " + options.script;
    else ParseScript(FromUtf8(text), FindVerbShape, &steps, &error);
    if (!error.empty()) {
      Log().Line(L"FAILED: " + error);
      return 2;
    }
    runner = std::make_unique<ScriptRunner>(std::move(steps), options.store, options.timeLimitSeconds * 1000);
  }

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  std::unique_ptr<ScratchCurrentUser> scratch;
  // The scratch hive is made before any client run, so the settings key and every plug-in see it.
  // It lives until main returns.
  if (options.scratchRegistry) scratch = std::make_unique<ScratchCurrentUser>();

  Log().Line(L"sandbox mail client");
  if (scratch != nullptr) {
    Log().Line(L"  HKEY_CURRENT_USER is HKEY_CURRENT_USER\\" + scratch->path() + L" for this run");
    for (const std::wstring& name : scratch->swept()) Log().Line(L"  swept " + name + L", left by a run that has gone");
  }
  Log().Line(L"  mail store: " + options.store);
  if (runner != nullptr) Log().Line(L"  script: " + options.script);
  // The store is logged before and after all runs, so the transcript shows what the runs changed
  // on disk.
  LogStoreState(options.store, L"the store on disk, before");

  MailStore store(options.store);
  // There is at least one run. Further runs happen only when a script asks for a restart, and they
  // reuse the same MailStore, which RunClient rescans.
  do {
    RunClient(store, options, runner.get());
  } while (runner != nullptr && runner->WantsRestart());

  LogStoreState(options.store, L"the store on disk, after");
  const int exitCode = runner != nullptr ? runner->ExitCode() : 0;
  if (runner != nullptr) Log().Line(exitCode == 0 ? L"PASSED: every expectation was met" : L"FAILED");
  return exitCode;
}
