/*
 * Generates random registry values of eleven kinds from one seeded std::mt19937, so the same seed
 * repeats the same sequence. PickKind chooses a kind by weight and Make builds its value. Many
 * kinds start from Folders, which joins prefixes from Mailbox with names from Name, and then
 * damage it: sprinkled NULs, surrogates or unmappable characters, a dropped terminator, an odd
 * byte, or another type. Bytes lays the UTF-16 units out as data bytes.
 */
#include "stress/ValueMaker.h"

#include <cwchar>

const char* const kKindNames[kKindCount] = {
    "well-formed folders", "any characters",  "no terminator", "odd byte size",
    "embedded NUL",        "lone surrogates", "not in cp932",  "other types",
    "empty or zero-size",  "up to 64 KB",     "up to 1 MB"};

namespace {

// Per 10,000 values. Few large ones, since each makes the next saves large until a fresh load.
const int kKindWeights[kKindCount] = {3400, 1500, 800, 800, 800, 650, 650, 800, 495, 100, 5};

// Characters whose code page 932 form ends in 0x5C: ソ 表 能 十 予 噂 ― (83 5C, 95 5C, ...).
const wchar_t kTrailBackslashCharacters[] = L"\u30BD\u8868\u80FD\u5341\u4E88\u5642\u2015";
const wchar_t kJapanese[] = L"\u53D7\u4FE1\u7BB1\u4FDD\u7BA1\u3042\u30A2\u30FC\u592A\u90CE\uFF3C";
// Hangul, accented Latin, Thai, Arabic, the yen and overline signs, a division slash, noncharacters.
const wchar_t kOutsideCp932[] =
    L"\uAC00\uD7A3\u00E9\u00C5\u0E01\u0627\u00A5\u203E\u2215\uFFFF\uFFFE\u00A0";

}  // namespace

Kind ValueMaker::PickKind() {
  // The weights add up to 10,000, so each roll in 0..9999 lands in one kind: a roll of 3500 passes
  // kFolders's 3400, leaves 100 and picks kAnyCharacters.
  int roll = Below(10000);
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (roll < kKindWeights[kind]) return static_cast<Kind>(kind);
    roll -= kKindWeights[kind];
  }
  return kFolders;
}

wchar_t ValueMaker::Pick(const wchar_t* characters) {
  return characters[Below(static_cast<int>(wcslen(characters)))];
}

// One character a host's folder name may hold: never "/", never NUL; a backslash only where
// it starts a subfolder, never in a mailbox's own name.
void ValueMaker::AppendNameCharacter(std::wstring& text, bool subfolders) {
  switch (Below(10)) {
    case 0: text += Pick(kTrailBackslashCharacters); break;
    case 1: case 2: text += Pick(kJapanese); break;
    // Without subfolders this case falls through to a letter or digit, so a mailbox's own name
    // never gets a backslash.
    case 3: if (subfolders) { text += L'\\'; break; } [[fallthrough]];
    default: text += static_cast<wchar_t>(Below(2) ? L'a' + Below(26) : L'0' + Below(10));
  }
}

std::wstring ValueMaker::Name(int maximum, bool subfolders) {
  std::wstring name;
  // Between 1 and maximum characters, so a name is never empty.
  const int length = 1 + Below(maximum);
  for (int i = 0; i < length; ++i) AppendNameCharacter(name, subfolders);
  return name;
}

std::wstring ValueMaker::Mailbox() {
  static const wchar_t* const kMailboxes[] = {L"Box\\", L"\u592A\u90CE\\", L"\u30BD\\",
                                              L"\u8868\u793A\\", L"a\\", L"B\\"};
  // Two times in three a fixed mailbox; otherwise a backslash-free name of up to 4 characters,
  // followed by its backslash.
  if (Below(3) != 0) return kMailboxes[Below(6)];
  return Name(4, false) + L"\\";
}

// Folders joined by "/", with the stray slashes and loose items an edited value may hold.
std::wstring ValueMaker::Folders(int maximumItems) {
  std::wstring text;
  const int items = Below(maximumItems + 1);
  for (int i = 0; i < items; ++i) {
    // Separates items, and one time in eight also puts a slash before the first one.
    if (i != 0 || OneIn(8)) text += L'/';
    // A doubled slash leaves an empty item, which Items skips.
    if (OneIn(10)) text += L'/';
    if (OneIn(12)) {
      text += Name(6);  // may hold no backslash at all
    } else {
      text += Mailbox() + Name(12);
    }
  }
  return text;
}

wchar_t ValueMaker::AnyUnit() {
  switch (Below(9)) {
    case 0: return L'/';
    case 1: return L'\\';
    case 2: return Pick(kTrailBackslashCharacters);
    case 3: return Pick(kJapanese);
    case 4: return Pick(kOutsideCp932);
    // 0xD800 plus 0..0x7FF covers both surrogate halves, high and low.
    case 5: return static_cast<wchar_t>(0xD800 + Below(0x800));  // a surrogate, paired or not
    // Below(0xFFFF) gives 0..0xFFFE, so the unit is 1..0xFFFF and never NUL.
    case 6: return static_cast<wchar_t>(1 + Below(0xFFFF));
    default: return static_cast<wchar_t>(L' ' + Below(95));
  }
}

std::wstring ValueMaker::AnyUnits(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) text += AnyUnit();
  return text;
}

// Inserts `count` of the units that `make` gives at random places.
template <typename NextUnit>
void ValueMaker::Sprinkle(std::wstring& text, int count, NextUnit&& make) {
  for (int i = 0; i < count; ++i) {
    // Positions run from 0 to size, so a unit may also land at the end.
    text.insert(text.begin() + Below(static_cast<int>(text.size()) + 1), make());
  }
}

std::vector<BYTE> ValueMaker::Bytes(const std::wstring& units, bool terminated) {
  const BYTE* begin = reinterpret_cast<const BYTE*>(units.data());
  // Each wchar_t is two bytes, copied as laid out in memory; a terminator adds one zero unit as
  // two zero bytes.
  std::vector<BYTE> bytes(begin, begin + units.size() * 2);
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::vector<BYTE> ValueMaker::RandomBytes(int count) {
  std::vector<BYTE> bytes(static_cast<size_t>(count));
  for (BYTE& byte : bytes) byte = static_cast<BYTE>(random_());
  return bytes;
}

Value ValueMaker::Make(Kind kind) {
  switch (kind) {
    case kFolders:
      return {REG_SZ, Bytes(Folders(6), true)};
    case kAnyCharacters:
      return {REG_SZ, Bytes(AnyUnits(Below(80)), true)};
    case kUnterminated:
      return {REG_SZ, Bytes(Folders(4), false)};
    case kOddSize: {
      std::vector<BYTE> bytes = Bytes(Folders(4), OneIn(2));
      // The extra byte makes the size odd; half the time it is "/", otherwise random.
      bytes.push_back(static_cast<BYTE>(Below(2) ? '/' : random_()));
      return {Below(2) ? DWORD(REG_SZ) : DWORD(REG_BINARY), bytes};
    }
    case kEmbeddedNul: {
      std::wstring text = Folders(6);
      // One to three NULs at random places, with the terminator kept half the time.
      Sprinkle(text, 1 + Below(3), [] { return L'\0'; });
      return {REG_SZ, Bytes(text, OneIn(2))};
    }
    case kLoneSurrogates: {
      std::wstring text = Folders(6);
      Sprinkle(text, 1 + Below(4), [&] {
        // A high or a low half, each inserted alone at a random place.
        return static_cast<wchar_t>((Below(2) ? 0xD800 : 0xDC00) + Below(0x400));
      });
      return {REG_SZ, Bytes(text, true)};
    }
    case kNotInCp932: {
      std::wstring text = Folders(6);
      Sprinkle(text, 1 + Below(6), [&] { return Pick(kOutsideCp932); });
      return {REG_SZ, Bytes(text, true)};
    }
    case kOtherType: {
      static const DWORD kTypes[] = {REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE, REG_MULTI_SZ,
                                     REG_EXPAND_SZ};
      const DWORD type = kTypes[Below(6)];
      if (type == REG_DWORD) return {type, RandomBytes(4)};
      if (type == REG_QWORD) return {type, RandomBytes(8)};
      if (type == REG_BINARY || type == REG_NONE) return {type, RandomBytes(Below(64))};
      std::wstring text = Folders(3);
      // Each string ends in NUL and Bytes adds one more, giving the double NUL that ends the list.
      if (type == REG_MULTI_SZ) text += L'\0' + Folders(3) + L'\0';
      return {type, Bytes(text, true)};
    }
    case kEmpty: {
      const int which = Below(3);
      // Three empty shapes: REG_SZ or REG_BINARY with no bytes, or REG_SZ holding only a
      // terminator.
      if (which == 0) return {REG_SZ, {}};
      if (which == 1) return {REG_BINARY, {}};
      return {REG_SZ, {0, 0}};
    }
    case kMedium:
      // Up to 2000 folder items or up to 32K units (64 KB), terminated three times in four.
      return {REG_SZ, Bytes(Below(2) ? Folders(1 + Below(2000)) : AnyUnits(Below(32 * 1024)),
                            OneIn(4) == false)};
    case kLarge:
      // Either 8000 to 23999 folder items or up to 512K units, about 1 MB.
      return {REG_SZ, Bytes(Below(2) ? Folders(8000 + Below(16000)) : AnyUnits(Below(512 * 1024)),
                            true)};
    case kKindCount:
      break;
  }
  return {REG_SZ, {}};
}
