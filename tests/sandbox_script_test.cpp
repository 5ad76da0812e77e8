// The sandbox's script language without a window: how lines become steps, which scripts are
// refused and with what words, and the keys a script can name.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "sandbox/input/ScreenQueries.h"
#include "sandbox/plugins/KeyState.h"
#include "sandbox/script/KeyNames.h"
#include "sandbox/script/ScriptLanguage.h"

namespace {

bool SaysYes(const ScriptStep& step, std::wstring* problem) {
  if (step.words[0] == L"yes") return true;
  *problem = L"not yes: " + step.words[0];
  return false;
}

// A small grammar of its own, so that these tests do not follow the runner's verbs.
const VerbShape* FindTestVerb(const std::wstring& name) {
  // Each entry gives a name, the fewest words the verb takes, and an optional check. Pair accepts
  // three words and click six, so the count is a minimum, not an exact number.
  static const VerbShape kVerbs[] = {
      {L"click", 1, nullptr}, {L"close", 0, nullptr}, {L"pair", 2, nullptr}, {L"confirm", 1, SaysYes}};
  for (const VerbShape& verb : kVerbs) {
    // Names match exactly and case by case, so "Click" finds nothing. The nullptr returned then is
    // what ParseScript reports as an unknown action.
    if (name == verb.name) return &verb;
  }
  return nullptr;
}

std::vector<ScriptStep> Parsed(const std::wstring& script) {
  std::vector<ScriptStep> steps;
  // Seeded so the next check can show that a successful parse leaves the error string alone.
  std::wstring error = L"untouched";
  EXPECT_TRUE(ParseScript(script, FindTestVerb, &steps, &error)) << error;
  EXPECT_EQ(error, L"untouched");
  return steps;
}

TEST(ScriptLanguage, LinesBecomeStepsWithTheirNumbersVerbsAndWords) {
  const std::vector<ScriptStep> steps = Parsed(
      L"\xFEFF# a comment\r\n"
      L"\r\n"
      L"   click  太郎\\受信箱  \r\n"
      L"\t# an indented comment\n"
      L"close\n"
      L"pair\ta  b\tc\n"
      L"click last line without a line feed");
  struct Expected {
    int line;
    const wchar_t* text;
    const wchar_t* verb;
    std::vector<std::wstring> words;
    const wchar_t* rest;
  };
  // Text is the line with its outer spaces trimmed. Words split on runs of spaces and tabs. Rest
  // is everything after the verb with its inner spacing kept, so "a  b\tc" survives intact.
  const Expected expected[] = {
      {3, L"click  太郎\\受信箱", L"click", {L"太郎\\受信箱"}, L"太郎\\受信箱"},
      {5, L"close", L"close", {}, L""},
      {6, L"pair\ta  b\tc", L"pair", {L"a", L"b", L"c"}, L"a  b\tc"},
      {7, L"click last line without a line feed", L"click", {L"last", L"line", L"without", L"a", L"line", L"feed"},
       L"last line without a line feed"},
  };
  ASSERT_EQ(steps.size(), std::size(expected));
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].line, expected[i].line) << i;
    EXPECT_EQ(steps[i].text, expected[i].text) << i;
    EXPECT_EQ(steps[i].verb, expected[i].verb) << i;
    EXPECT_EQ(steps[i].words, expected[i].words) << i;
    EXPECT_EQ(steps[i].rest, expected[i].rest) << i;
  }
}

TEST(ScriptLanguage, ABadLineRefusesTheWholeScriptAndSaysWhere) {
  const struct {
    const wchar_t* script;
    const wchar_t* error;
  } cases[] = {
      {L"close\nfly away\n", L"line 2: unknown action \"fly\""},
      {L"# one\n\nclick\n", L"line 3: \"click\" needs 1 argument(s)"},
      {L"pair one\n", L"line 1: \"pair\" needs 2 argument(s)"},
      {L"confirm yes\nconfirm no\n", L"line 2: not yes: no"},
      {L"Click x\n", L"line 1: unknown action \"Click\""},  // verbs are matched exactly
  };
  // One bad line makes the whole script fail. The blank and comment lines still count toward the
  // reported line number.
  for (const auto& c : cases) {
    std::vector<ScriptStep> steps;
    std::wstring error;
    EXPECT_FALSE(ParseScript(c.script, FindTestVerb, &steps, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

TEST(ScriptLanguage, TheTextAfterTheFirstWordKeepsItsInnerSpaces) {
  const struct {
    const wchar_t* line;
    const wchar_t* text;
  } cases[] = {
      {L"click ARCFolder 太郎\\=太郎\\アーカイブ", L"太郎\\=太郎\\アーカイブ"},
      {L"click NAME   two  spaces", L"two  spaces"},
      {L"click NAME", L""},
      {L"close", L""},
  };
  // Skips the verb and the first argument and keeps the remainder verbatim. A step with no words,
  // or with only one, gives an empty string.
  for (const auto& c : cases) {
    const std::vector<ScriptStep> steps = Parsed(c.line);
    ASSERT_EQ(steps.size(), 1u) << c.line;
    EXPECT_EQ(TextAfterFirstWord(steps[0]), c.text) << c.line;
  }
}

TEST(ScriptLanguage, LineFeedsAreWrittenAsBackslashN) {
  EXPECT_EQ(Unescape(L"一行目\\n二行目\\n"), L"一行目\n二行目\n");
  // The tab escape and a trailing lone backslash stay as they are. Escaped only writes \n, so the
  // round trip below returns the original.
  EXPECT_EQ(Unescape(L"a\\tb\\"), L"a\\tb\\");  // only \n means anything
  EXPECT_EQ(Escaped(L"一行目\n二行目"), L"一行目\\n二行目");
  EXPECT_EQ(Unescape(Escaped(L"x\n\ny")), L"x\n\ny");
}

TEST(ScriptLanguage, LabelsAreReadWithoutAccessKeysAndTabs) {
  const struct {
    const wchar_t* label;
    const wchar_t* readable;
  } cases[] = {
      {L"メールを削除(&D)\tDel", L"メールを削除(D) Del"},
      {L"&OK", L"OK"},
      {L"Save && Quit", L"Save & Quit"},
      {L"ends with &", L"ends with &"},
  };
  // A single ampersand is dropped, a doubled one becomes one, and a final one stays. The tab
  // becomes a space.
  for (const auto& c : cases) EXPECT_EQ(ReadableLabel(c.label), c.readable) << c.label;
}

TEST(KeyNames, CombinationsNameTheKeyAndTheModifiersInOrder) {
  const struct {
    const wchar_t* text;
    WORD key;
    std::vector<WORD> modifiers;
  } cases[] = {
      {L"1", '1', {}},
      {L"A", 'A', {}},
      {L"Delete", VK_DELETE, {}},
      {L"Del", VK_DELETE, {}},
      {L"Alt+Delete", VK_DELETE, {VK_MENU}},
      {L"Ctrl+Shift+F10", VK_F10, {VK_CONTROL, VK_SHIFT}},
      {L"Shift+Ctrl+Tab", VK_TAB, {VK_SHIFT, VK_CONTROL}},
      {L"Numpad1", VK_NUMPAD1, {}},
      {L"Apps", VK_APPS, {}},
      {L"PageDown", VK_NEXT, {}},
  };
  // Modifiers are kept in the order written, not sorted, so Shift+Ctrl differs from Ctrl+Shift.
  for (const auto& c : cases) {
    KeyCombination combination;
    ASSERT_TRUE(ParseKeyCombination(c.text, &combination)) << c.text;
    EXPECT_EQ(combination.key, c.key) << c.text;
    EXPECT_EQ(combination.modifiers, c.modifiers) << c.text;
  }
}

TEST(KeyNames, NamesNoKeyHasAreRefused) {
  // Names are case sensitive, so "a" and "alt+1" fail. The key must come last and be one known
  // name: F13, Numpad10 and "12" fail.
  for (const wchar_t* text : {L"", L"a", L"Alt+", L"+1", L"Hyper+1", L"alt+1", L"F13", L"Numpad10", L"Numpad", L"12",
                              L"Delete+Alt"}) {
    KeyCombination combination;
    // Seeded so that a refused parse can be shown to leave the output as it was.
    combination.key = 0x1234;
    EXPECT_FALSE(ParseKeyCombination(text, &combination)) << text;
    EXPECT_EQ(combination.key, 0x1234) << text;  // untouched on refusal
  }
}

// The navigation block, the arrows and Apps count as extended. Numpad digits, Return, F10 and Alt
// do not.
TEST(KeyNames, TheArrowsAndTheBlockAboveThemAreExtendedKeys) {
  for (WORD key : {VK_DELETE, VK_INSERT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_APPS}) {
    EXPECT_TRUE(IsExtendedKey(key)) << key;
  }
  for (WORD key : {WORD{'1'}, WORD{VK_RETURN}, WORD{VK_NUMPAD1}, WORD{VK_F10}, WORD{VK_MENU}}) {
    EXPECT_FALSE(IsExtendedKey(key)) << key;
  }
}

TEST(KeyStates, EachModifierClearsItsOwnBit) {
  const struct {
    bool alt, ctrl, shift;
    int state;
  } cases[] = {
      {false, false, false, 0x20}, {true, false, false, 0xFE}, {false, true, false, 0xFD},
      {false, false, true, 0xFB},  {true, true, false, 0xFC},  {false, true, true, 0xF9},
      {true, false, true, 0xFA},   {true, true, true, 0xF8},
  };
  // With no modifier the state is 0x20. Otherwise it starts at 0xFF and each modifier clears one
  // bit: Alt bit 0, Ctrl bit 1, Shift bit 2. So Ctrl+Shift gives 0xFF minus 0x02 minus 0x04, which
  // is 0xF9.
  for (const auto& c : cases) {
    EXPECT_EQ(KeyStateFor(c.alt, c.ctrl, c.shift), c.state) << c.alt << c.ctrl << c.shift;
  }
}

}  // namespace
