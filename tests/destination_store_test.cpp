// The settings wrapper and the store against Wine's real registry, below a scratch
// HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "destinations/DestinationStore.h"
#include "destinations/RegistrySettings.h"
#include "tests/testhost/HostSettingsKey.h"

namespace {

using Entries = std::map<std::string, std::string>;
using Bytes = std::vector<BYTE>;

// This must name the same key as kHostSettingsPath, because the tests write through kSettings and
// read back through HostSettingsKey.
const RegistrySettings kSettings(HKEY_CURRENT_USER, L"Software\\Ondrel\\Z2\\Settings");
constexpr wchar_t kValue[] = L"ARCFolder";

RawValue Binary(Bytes data) { return RawValue{REG_BINARY, std::move(data)}; }

}  // namespace

// The default is written only when the value is absent or holds zero bytes. A lone terminator
// counts as data, and a value of another type with data is left alone. Each case returns S_OK.
TEST(RegistrySettings, EnsureStringWritesTheDefaultOnlyWhereThereIsNoData) {
  struct Case {
    const char* what;
    std::optional<RawValue> before;
    RawValue after;
    HRESULT result;
  };
  const Case cases[] = {
      {"absent", std::nullopt, StringValue(L"def"), S_OK},
      {"zero bytes", RawValue{REG_SZ, {}}, StringValue(L"def"), S_OK},
      {"terminator only", StringValue(L""), StringValue(L""), S_OK},
      {"other type with data", RawValue{REG_DWORD, {1, 0, 0, 0}}, RawValue{REG_DWORD, {1, 0, 0, 0}},
       S_OK},
  };
  // Each case gets a fresh HostSettingsKey, so each starts from its own value.
  for (const Case& c : cases) {
    HostSettingsKey key;
    if (c.before) key.Write(kValue, *c.before);
    EXPECT_EQ(c.result, kSettings.EnsureString(kValue, L"def")) << c.what;
    EXPECT_EQ(c.after, key.Read(kValue)) << c.what;
  }
}

// The data is read as UTF-16 whatever its registry type and stops at the first NUL unit. Zero
// bytes give nullopt, while a lone terminator gives an empty string.
TEST(RegistrySettings, ReadStringTakesUtf16UpToTheFirstNul) {
  struct Case {
    const char* what;
    RawValue stored;
    std::optional<std::wstring> expected;
  };
  const Case cases[] = {
      {"terminated", StringValue(L"abc"), L"abc"},
      {"inner NUL", RawValue{REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}}, L"a"},
      {"terminator only", StringValue(L""), L""},
      {"zero bytes", RawValue{REG_SZ, {}}, std::nullopt},
      {"another type", RawValue{REG_DWORD, {'h', 0, 'i', 0}}, L"hi"},
      // An odd byte at the end is no whole unit: it is dropped, never read past.
      {"odd size, no NUL", Binary({'a', 0, 'b', 0, 'c'}), L"ab"},
      {"odd size, NUL", Binary({'a', 0, 0, 0, 'c'}), L"a"},
      {"one byte", Binary({'a'}), L""},
  };
  for (const Case& c : cases) {
    HostSettingsKey key;
    key.Write(kValue, c.stored);
    EXPECT_EQ(c.expected, kSettings.ReadString(kValue)) << c.what;
  }
}

TEST(RegistrySettings, ReadStringTakesAnUnterminatedValueWhole) {
  HostSettingsKey key;
  key.WriteUnterminated(kValue, L"A\\x/B\\y");
  // Fourteen bytes are seven UTF-16 units with no terminator, and the read still returns all seven
  // characters.
  ASSERT_EQ(14u, key.Read(kValue)->data.size());
  EXPECT_EQ(std::wstring(L"A\\x/B\\y"), kSettings.ReadString(kValue));
}

// The value is absent inside the block, and the same read still gives nullopt once the block has
// ended.
TEST(RegistrySettings, ReadStringOfAnAbsentValueOrKeyGivesNoText) {
  {
    HostSettingsKey key;
    EXPECT_EQ(std::nullopt, kSettings.ReadString(kValue));
  }
  EXPECT_EQ(std::nullopt, kSettings.ReadString(kValue));
}

TEST(RegistrySettings, WriteStringStoresTextAndOneNul) {
  HostSettingsKey key;
  EXPECT_EQ(S_OK, kSettings.WriteString(kValue, std::wstring(L"A\\x")));
  // Eight bytes: three UTF-16 units of text followed by one NUL unit.
  EXPECT_EQ((RawValue{REG_SZ, {'A', 0, '\\', 0, 'x', 0, 0, 0}}), key.Read(kValue));
}

TEST(RegistrySettings, WriteStringWithoutTextIsRefusedUntouched) {
  HostSettingsKey key;
  // With no text, WriteString returns E_INVALIDARG and writes nothing, not even an empty value.
  EXPECT_EQ(E_INVALIDARG, kSettings.WriteString(kValue, std::nullopt));
  EXPECT_EQ(std::nullopt, key.Read(kValue));
}

// Both calls return E_FAIL without creating the key, and the final open confirms it is still
// absent.
TEST(RegistrySettings, AMissingKeyIsNeverCreated) {
  DeleteHostSettingsKey();
  EXPECT_EQ(E_FAIL, kSettings.EnsureString(kValue, L""));
  EXPECT_EQ(E_FAIL, kSettings.WriteString(kValue, std::wstring(L"x")));
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_CURRENT_USER, kHostSettingsPath, 0, KEY_READ, &key));
}

// On first start the load writes an empty default, stored as just the two-byte terminator, and
// adds no entries.
TEST(DestinationStore, FirstStartCreatesAnEmptyValueAndAnEmptyTable) {
  HostSettingsKey key;
  ArchiveDestinationTable table{IsAnsiLeadByte};
  LoadDestinations(&kSettings, table);
  EXPECT_TRUE(table.Entries().empty());
  EXPECT_EQ((RawValue{REG_SZ, {0, 0}}), key.Read(kValue));
}

// The value is stored as UTF-16 and loaded as code page 932 bytes. The empty items from the
// leading, doubled and trailing slashes add nothing.
TEST(DestinationStore, LoadsJapaneseFoldersInCodePage932) {
  HostSettingsKey key;
  key.Write(kValue, StringValue(L"/太郎\\受信箱\\保管//ソフト\\保管/"));
  ArchiveDestinationTable table{IsAnsiLeadByte};
  LoadDestinations(&kSettings, table);
  EXPECT_EQ((Entries{{"\x91\xBE\x98\x59\\", "\x91\xBE\x98\x59\\\x8E\xF3\x90\x4D\x94\xA0\\\x95\xDB\x8A\xC7"},
                     {"\x83\x5C\x83\x74\x83\x67\\", "\x83\x5C\x83\x74\x83\x67\\\x95\xDB\x8A\xC7"}}),
            table.Entries());
}

// The save writes the whole table in key order and replaces the old value. The empty entry left by
// looking up "B\" gives the doubled slash: "A\x" + "/" + "" + "/表示\保管".
TEST(DestinationStore, SavesTheWholeTableAsUtf16) {
  HostSettingsKey key;
  key.Write(kValue, StringValue(L"old\\stuff"));
  ArchiveDestinationTable table{IsAnsiLeadByte};
  table.Assign("表示\\", "表示\\保管");
  table.Assign("A\\", "A\\x");
  table.Lookup("B\\");
  EXPECT_EQ(S_OK, SaveDestinations(&kSettings, table));
  EXPECT_EQ(StringValue(L"A\\x//表示\\保管"), key.Read(kValue));
}

// A round trip through the registry keeps every entry, including "loose", whose folder has no
// backslash and so is its own key.
TEST(DestinationStore, SavedDestinationsComeBackAtTheNextStart) {
  HostSettingsKey key;
  ArchiveDestinationTable before{IsAnsiLeadByte};
  before.Assign("ソフト\\", "ソフト\\受信\\保管");
  before.Assign("Box\\", "Box\\Archive");
  before.Assign("loose", "loose");
  ASSERT_EQ(S_OK, SaveDestinations(&kSettings, before));
  ArchiveDestinationTable after{IsAnsiLeadByte};
  LoadDestinations(&kSettings, after);
  EXPECT_EQ(before.Entries(), after.Entries());
}

// Without the key, loading leaves the table empty and saving returns E_FAIL.
TEST(DestinationStore, WithoutTheKeyTheTableStaysEmptyAndSavingFails) {
  DeleteHostSettingsKey();
  ArchiveDestinationTable table{IsAnsiLeadByte};
  LoadDestinations(&kSettings, table);
  EXPECT_TRUE(table.Entries().empty());
  table.Assign("A\\", "A\\x");
  EXPECT_EQ(E_FAIL, SaveDestinations(&kSettings, table));
}
