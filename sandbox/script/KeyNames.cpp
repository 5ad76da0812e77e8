/*
 * Turns a script's key name such as "Ctrl+Shift+F10" into a KeyCombination. The text is split at
 * each plus. Every part but the last must be a modifier from a short table, and the last must be a
 * named key, a single digit or capital letter, or Numpad with one digit. Lookups compare exactly,
 * so case matters, and a space beside a plus makes that part unknown.
 */
#include "sandbox/script/KeyNames.h"

#include <vector>

namespace {

struct NamedKey {
  const wchar_t* name;
  WORD key;
};

// Several names may share a key, as Del and Delete do; a lookup takes the first exact match.
constexpr NamedKey kNamedKeys[] = {
    {L"Delete", VK_DELETE}, {L"Del", VK_DELETE},     {L"Enter", VK_RETURN},   {L"Escape", VK_ESCAPE},
    {L"Esc", VK_ESCAPE},    {L"Tab", VK_TAB},        {L"Space", VK_SPACE},    {L"Backspace", VK_BACK},
    {L"Insert", VK_INSERT}, {L"Home", VK_HOME},      {L"End", VK_END},        {L"PageUp", VK_PRIOR},
    {L"PageDown", VK_NEXT}, {L"Up", VK_UP},          {L"Down", VK_DOWN},      {L"Left", VK_LEFT},
    {L"Right", VK_RIGHT},   {L"F1", VK_F1},          {L"F2", VK_F2},          {L"F3", VK_F3},
    {L"F4", VK_F4},         {L"F5", VK_F5},          {L"F6", VK_F6},          {L"F7", VK_F7},
    {L"F8", VK_F8},         {L"F9", VK_F9},          {L"F10", VK_F10},        {L"F11", VK_F11},
    {L"F12", VK_F12},       {L"Apps", VK_APPS},
};

constexpr NamedKey kModifiers[] = {{L"Alt", VK_MENU}, {L"Ctrl", VK_CONTROL}, {L"Shift", VK_SHIFT}};

// Always returns at least one part. "Alt+Delete" gives Alt and Delete, an empty text gives one
// empty part, and "Ctrl+" ends in an empty part that no key name matches.
std::vector<std::wstring> PartsBetweenPluses(const std::wstring& text) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find(L'+', start);
    parts.push_back(text.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start));
    if (plus == std::wstring::npos) return parts;
    start = plus + 1;
  }
}

// The table is taken by reference so the loop knows its length; *key is written only on a match.
template <size_t count>
bool FindNamed(const NamedKey (&table)[count], const std::wstring& name, WORD* key) {
  for (const NamedKey& candidate : table) {
    if (name == candidate.name) {
      *key = candidate.key;
      return true;
    }
  }
  return false;
}

// Single characters count only as digits or capitals, because their character code is the
// virtual-key code: "A" gives 0x41, while "a" would give 0x61, which Windows uses for another key,
// so it is refused.
bool KeyOfName(const std::wstring& name, WORD* key) {
  if (FindNamed(kNamedKeys, name, key)) return true;
  if (name.size() == 1 && ((name[0] >= L'0' && name[0] <= L'9') || (name[0] >= L'A' && name[0] <= L'Z'))) {
    *key = static_cast<WORD>(name[0]);  // the main keyboard's digit and letter keys
    return true;
  }
  // "Numpad7": the seventh character gives 7, added to VK_NUMPAD0.
  if (name.size() == 7 && name.compare(0, 6, L"Numpad") == 0 && name[6] >= L'0' && name[6] <= L'9') {
    *key = static_cast<WORD>(VK_NUMPAD0 + (name[6] - L'0'));
    return true;
  }
  return false;
}

}  // namespace

// The parts are never empty, so parts.back() always exists. A modifier may appear twice and is
// then pushed twice. The result is built apart and copied out only on success, so a failed parse
// leaves *combination as it was.
bool ParseKeyCombination(const std::wstring& text, KeyCombination* combination) {
  const std::vector<std::wstring> parts = PartsBetweenPluses(text);
  KeyCombination parsed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    WORD modifier = 0;
    if (!FindNamed(kModifiers, parts[i], &modifier)) return false;
    parsed.modifiers.push_back(modifier);
  }
  if (!KeyOfName(parts.back(), &parsed.key)) return false;
  *combination = parsed;
  return true;
}
