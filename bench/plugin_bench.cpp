// What the plug-in costs on top of the system work it cannot avoid: loading and saving the
// destinations against a bare read and write of the same registry value, and adding the menu
// item against a bare scan for the anchor and two insertions. Each pair is measured in the same
// run, interleaved, so that both sides meet the same conditions. Runs as its own host.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchMeasures.h"
#include "destinations/DestinationStore.h"
#include "host/HostApi.h"
#include "sandbox/base/ScratchRegistry.h"
#include "tests/testhost/HostSettingsKey.h"
#include "tests/testhost/TestHost.h"
#include "ui/MenuInit.h"

namespace {

constexpr char kSettingsPathAnsi[] = "Software\\Ondrel\\Z2\\Settings";
constexpr char kDeleteMailLabel[] = "メールを削除(&D)\tDel";
constexpr char kDeleteMailAnchor[] = "メールを削除";

LARGE_INTEGER frequency;

template <typename Operation>
double Microseconds(Operation&& operation) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  operation();
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

// --- Destinations -------------------------------------------------------------------------------

std::vector<BYTE> RawRead() {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsPathAnsi, 0, KEY_QUERY_VALUE, &key);
  DWORD size = 0;
  RegQueryValueExW(key, kDestinationsValueName, nullptr, nullptr, nullptr, &size);
  std::vector<BYTE> data(size);
  RegQueryValueExW(key, kDestinationsValueName, nullptr, nullptr, data.data(), &size);
  RegCloseKey(key);
  return data;
}

void RawWrite(const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsPathAnsi, 0, KEY_SET_VALUE, &key);
  RegSetValueExW(key, kDestinationsValueName, 0, REG_SZ, data.data(),
                 static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

// One folder per mailbox, each under the mailbox's own key, as the host names them.
void FillTable(ArchiveDestinationTable& table, int entries) {
  for (int i = 0; i < entries; ++i) {
    char mailbox[32];
    std::snprintf(mailbox, sizeof mailbox, "Mailbox%05d\\", i);
    const std::string folder = std::string(mailbox) + "受信箱\\保管";
    table.Assign(table.MailboxKeyOf(folder), folder);
  }
}

struct DestinationTimes {
  int entries;
  int repetitions;
  size_t valueBytes;
  double rawRead, load, rawWrite, save;  // median microseconds
};

bool MeasureDestinations(const RegistrySettings& settings, int entries, int repetitions,
                         DestinationTimes& times) {
  ArchiveDestinationTable table{IsAnsiLeadByte};
  FillTable(table, entries);
  if (FAILED(SaveDestinations(&settings, table))) return false;
  const std::vector<BYTE> stored = RawRead();
  ArchiveDestinationTable loaded{IsAnsiLeadByte};
  LoadDestinations(&settings, loaded);
  // Timing a load that found nothing would flatter it.
  if (loaded.Entries() != table.Entries()) return false;

  std::vector<double> rawRead, load, rawWrite, save;
  for (int i = 0; i < repetitions; ++i) {
    rawRead.push_back(Microseconds([&] { RawRead(); }));
    ArchiveDestinationTable fresh{IsAnsiLeadByte};
    load.push_back(Microseconds([&] { LoadDestinations(&settings, fresh); }));
    rawWrite.push_back(Microseconds([&] { RawWrite(stored); }));
    save.push_back(Microseconds([&] { SaveDestinations(&settings, table); }));
  }
  times = {entries, repetitions, stored.size(), Median(rawRead), Median(load), Median(rawWrite),
           Median(save)};
  return true;
}

bool RunDestinations() {
  const RegistrySettings settings(HKEY_CURRENT_USER, L"Software\\Ondrel\\Z2\\Settings");
  const HostSettingsKey settingsKey;
  // Entries and repetitions: enough for a steady median in well under a second a size.
  const int sizes[][2] = {{10, 5001}, {1000, 1001}, {10000, 101}};
  std::vector<DestinationTimes> results;
  for (const auto& size : sizes) {
    DestinationTimes times;
    if (!MeasureDestinations(settings, size[0], size[1], times)) {
      std::printf("destinations: the stored table of %d entries did not load back\n", size[0]);
      return false;
    }
    results.push_back(times);
  }

  std::printf("Destinations: LoadDestinations and SaveDestinations against a raw registry read\n"
              "and write of the same \"ARCFolder\" value (median microseconds per operation)\n\n");
  std::printf("  entries  value bytes  reps   raw read       Load  ratio  raw write       Save"
              "  ratio\n");
  for (const DestinationTimes& t : results) {
    std::printf("  %7d  %11u  %4d  %9.2f  %9.2f  %5.2f  %9.2f  %9.2f  %5.2f\n", t.entries,
                static_cast<unsigned>(t.valueBytes), t.repetitions, t.rawRead, t.load,
                t.load / t.rawRead, t.rawWrite, t.save, t.save / t.rawWrite);
  }

  // Linear cost shows as equal "added" rows: each added entry costs the same at any size.
  std::printf("\nGrowth with size (nanoseconds per entry, and per entry added between sizes)\n\n");
  std::printf("              entries   raw read       Load  raw write       Save\n");
  for (const DestinationTimes& t : results) {
    const double perEntry = 1000.0 / t.entries;
    std::printf("  %19d  %9.1f  %9.1f  %9.1f  %9.1f\n", t.entries, t.rawRead * perEntry,
                t.load * perEntry, t.rawWrite * perEntry, t.save * perEntry);
  }
  for (size_t i = 1; i < results.size(); ++i) {
    const DestinationTimes& a = results[i - 1];
    const DestinationTimes& b = results[i];
    const double perAdded = 1000.0 / (b.entries - a.entries);
    char label[32];
    std::snprintf(label, sizeof label, "added %d -> %d", a.entries, b.entries);
    std::printf("  %19s  %9.1f  %9.1f  %9.1f  %9.1f\n", label, (b.rawRead - a.rawRead) * perAdded,
                (b.load - a.load) * perAdded, (b.rawWrite - a.rawWrite) * perAdded,
                (b.save - a.save) * perAdded);
  }
  return true;
}

// --- Menu ---------------------------------------------------------------------------------------

void WINAPI IgnoreArchiveCommand(HWND, LONG) {}
void WINAPI IgnoreDestinationCommand(HWND, LONG) {}

// A message list menu whose delete-mail item comes last, so both scans walk every item.
HMENU BuildMessageListMenu(int items) {
  // A null label is a separator, which the scans must step over.
  static const char* const kLabels[] = {"返信(&R)", "全員に返信(&A)", "転送(&F)", nullptr,
                                        "既読にする(&Q)", "フラグを付ける(&G)", "印刷(&P)"};
  const int labelCount = static_cast<int>(sizeof kLabels / sizeof kLabels[0]);
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i + 1 < items; ++i) {
    const char* label = kLabels[i % labelCount];
    if (label == nullptr) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING, 1000 + i, label);
    }
  }
  AppendMenuA(menu, MF_STRING, 1000 + items, kDeleteMailLabel);
  return menu;
}

// The least any plug-in must do: find the anchor by position, then insert a separator and an item.
void RawInsertAfterAnchor(HMENU menu) {
  UINT position = 0;
  for (;; ++position) {
    char text[100];
    MENUITEMINFOA info = {};
    info.cbSize = 48;
    info.fMask = MIIM_TYPE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, position, TRUE, &info)) break;
    text[sizeof text - 1] = '\0';
    if (info.fType == MFT_STRING && std::strstr(text, kDeleteMailAnchor) != nullptr) {
      ++position;
      break;
    }
  }
  InsertMenuA(menu, position, MF_SEPARATOR | MF_BYPOSITION, 0, "");
  InsertMenuA(menu, position + 1, MF_STRING | MF_BYPOSITION, 40001, kArchiveItemLabel);
}

// True when the menu ends with the anchor, a separator and the archive item.
bool EndsWithArchiveItem(HMENU menu, int items) {
  char text[100] = {};
  return GetMenuItemCount(menu) == items + 2 &&
         (GetMenuState(menu, items, MF_BYPOSITION) & MF_SEPARATOR) != 0 &&
         GetMenuStringA(menu, items + 1, text, sizeof text, MF_BYPOSITION) > 0 &&
         std::strcmp(text, kArchiveItemLabel) == 0;
}

struct MenuTimes {
  int items;
  int repetitions;
  double raw, initMenu;  // median microseconds
};

bool MeasureMenu(const HostApi& host, int items, int repetitions, MenuTimes& times) {
  const MenuCommands commands = {IgnoreArchiveCommand, IgnoreDestinationCommand};
  // Timing code that inserted in the wrong place would prove nothing.
  HMENU check = BuildMessageListMenu(items);
  RawInsertAfterAnchor(check);
  const bool rawInserts = EndsWithArchiveItem(check, items);
  DestroyMenu(check);
  check = BuildMessageListMenu(items);
  InitMenu(host, check, kMessageListMenu, commands);
  const bool pluginInserts = EndsWithArchiveItem(check, items);
  DestroyMenu(check);
  TestHost::Instance().Reset();
  if (!rawInserts || !pluginInserts) return false;

  std::vector<double> raw, initMenu;
  for (int i = 0; i < repetitions; ++i) {
    HMENU menu = BuildMessageListMenu(items);
    raw.push_back(Microseconds([&] { RawInsertAfterAnchor(menu); }));
    DestroyMenu(menu);
    menu = BuildMessageListMenu(items);
    initMenu.push_back(Microseconds([&] { InitMenu(host, menu, kMessageListMenu, commands); }));
    DestroyMenu(menu);
    TestHost::Instance().Reset();  // the host logs every call; keep the log from growing
  }
  times = {items, repetitions, Median(raw), Median(initMenu)};
  return true;
}

bool RunMenu() {
  TestHost::Instance().Reset();
  HostApi host;
  if (!host.Bind()) {
    std::printf("menu: the benchmark's own host was refused\n");
    return false;
  }
  TestHost::Instance().Reset();

  const int sizes[][2] = {{10, 5001}, {300, 1001}};  // items and repetitions
  std::vector<MenuTimes> results;
  for (const auto& size : sizes) {
    MenuTimes times;
    if (!MeasureMenu(host, size[0], size[1], times)) {
      std::printf("menu: the archive item did not land after the anchor of %d items\n", size[0]);
      return false;
    }
    results.push_back(times);
  }

  std::printf("\nMenu: InitMenu on a message list menu whose delete-mail item is last, against a\n"
              "raw GetMenuItemInfoA scan and two InsertMenuA calls (median microseconds)\n\n");
  std::printf("    items  reps        raw   InitMenu  ratio\n");
  for (const MenuTimes& t : results) {
    std::printf("  %7d  %4d  %9.2f  %9.2f  %5.2f\n", t.items, t.repetitions, t.raw, t.initMenu,
                t.initMenu / t.raw);
  }
  return true;
}

}  // namespace

int main() {
  QueryPerformanceFrequency(&frequency);
  const ScratchCurrentUser scratch;
  return RunDestinations() && RunMenu() ? 0 : 1;
}
