/*
 * Fills the host's information record with the plug-in's name, vendor, version and description.
 * Each text is copied with its NUL into its own fixed-size field.
 */
#include "plugin/PluginInfo.h"

#include <cstring>

#include "plugin/Identity.h"

namespace {

constexpr char kName[] = ZVARCHIVE_PLUGIN_NAME;
constexpr char kVendor[] = ZVARCHIVE_VENDOR;
constexpr char kVersion[] = ZVARCHIVE_VERSION;
constexpr char kDescription[] =
    "簡単な操作でメールを特定のフォルダーにアーカイブする機能を提供します。";

// sizeof counts the NUL, so this compile-time check means WriteField never needs to cut a text
// short.
static_assert(sizeof(kName) <= kPluginInfoFieldSize &&
                  sizeof(kVendor) <= kPluginInfoFieldSize &&
                  sizeof(kVersion) <= kPluginInfoFieldSize &&
                  sizeof(kDescription) <= kPluginInfoFieldSize,
              "each text and its NUL fit a field");

void WriteField(char* record, int field, const char* text) {
  // Field n starts n times 80 bytes in, so the version, field 2, lands at byte 160. Bytes after
  // the NUL keep whatever the host left there.
  std::memcpy(record + field * kPluginInfoFieldSize, text, std::strlen(text) + 1);
}

}  // namespace

void FillPluginInfo(char* record) {
  WriteField(record, 0, kName);
  WriteField(record, 1, kVendor);
  WriteField(record, 2, kVersion);
  WriteField(record, 3, kDescription);
}
