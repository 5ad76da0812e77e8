#pragma once
#include <windows.h>

#include <random>
#include <string>
#include <vector>

// A registry value as the stress stores it: its type and exact data bytes.
struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

// The kinds of value tried, each with its share of the values.
enum Kind {
  kFolders,          // well-formed REG_SZ of mailbox folders
  kAnyCharacters,    // well-formed REG_SZ of every kind of character
  kUnterminated,
  kOddSize,
  kEmbeddedNul,
  kLoneSurrogates,
  kNotInCp932,
  kOtherType,
  kEmpty,
  kMedium,           // up to 64 KB
  kLarge,            // up to 1 MB
  kKindCount
};

extern const char* const kKindNames[kKindCount];

// Random "ARCFolder" values of every kind, the same ones for the same seed.
class ValueMaker {
 public:
  explicit ValueMaker(unsigned seed) : random_(seed) {}

  int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
  bool OneIn(int n) { return Below(n) == 0; }

  Kind PickKind();
  Value Make(Kind kind);

  // A folder name of up to `maximum` characters, with subfolders unless told otherwise.
  std::wstring Name(int maximum, bool subfolders = true);
  // A mailbox identifier: one of a few common ones, or a new name, with its backslash.
  std::wstring Mailbox();

 private:
  wchar_t Pick(const wchar_t* characters);
  void AppendNameCharacter(std::wstring& text, bool subfolders);
  std::wstring Folders(int maximumItems);
  wchar_t AnyUnit();
  std::wstring AnyUnits(int count);
  template <typename NextUnit>
  void Sprinkle(std::wstring& text, int count, NextUnit&& make);
  static std::vector<BYTE> Bytes(const std::wstring& units, bool terminated);
  std::vector<BYTE> RandomBytes(int count);

  std::mt19937 random_;
};
