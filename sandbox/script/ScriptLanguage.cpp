/*
 * Turns a script's text into steps, one for each line that is neither blank nor a `#` comment.
 * ParseScript drops a leading byte-order mark, cuts the text at line feeds, strips a carriage
 * return and outer blanks, splits off the verb, and asks the caller's lookup for that verb's
 * shape. It stops at the first line that is wrong and names that line. The other functions serve
 * verb handlers: the text after a first word, `\n` escapes and a digits-only check.
 */
#include "sandbox/script/ScriptLanguage.h"

namespace {

constexpr wchar_t kBlanks[] = L" \t";

std::wstring Trimmed(const std::wstring& raw) {
  const size_t first = raw.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = raw.find_last_not_of(kBlanks);
  // `last` cannot fall before `first`, since a non-blank exists; "  ab " gives first 2, last 3, so
  // substr(2, 2) is "ab".
  return raw.substr(first, last - first + 1);
}

std::vector<std::wstring> SplitWords(const std::wstring& text) {
  std::vector<std::wstring> words;
  size_t at = text.find_first_not_of(kBlanks);
  while (at != std::wstring::npos) {
    const size_t end = text.find_first_of(kBlanks, at);
    // When no blank follows, a length of npos takes the rest of the text.
    words.push_back(text.substr(at, end == std::wstring::npos ? end : end - at));
    at = end == std::wstring::npos ? end : text.find_first_not_of(kBlanks, end);
  }
  return words;
}

// A line already trimmed and known to hold a step.
ScriptStep StepOf(int line, const std::wstring& trimmed) {
  ScriptStep step;
  step.line = line;
  step.text = trimmed;
  const size_t verbEnd = trimmed.find_first_of(kBlanks);
  step.verb = trimmed.substr(0, verbEnd);
  if (verbEnd != std::wstring::npos) {
    // The line is trimmed, so a non-blank always follows the verb's end and this search never
    // returns npos.
    step.rest = trimmed.substr(trimmed.find_first_not_of(kBlanks, verbEnd));
    step.words = SplitWords(step.rest);
  }
  return step;
}

std::wstring LineProblem(int line, const std::wstring& problem) {
  return L"line " + std::to_wstring(line) + L": " + problem;
}

// Empty when the step is well formed.
std::wstring ProblemOf(const ScriptStep& step, VerbShapeLookup findVerb) {
  const VerbShape* shape = findVerb(step.verb);
  if (shape == nullptr) return L"unknown action \"" + step.verb + L"\"";
  if (static_cast<int>(step.words.size()) < shape->minimumWords) {
    return L"\"" + step.verb + L"\" needs " + std::to_wstring(shape->minimumWords) + L" argument(s)";
  }
  std::wstring problem;
  // A refusing check writes its reason into `problem`.
  if (shape->checkWords != nullptr && !shape->checkWords(step, &problem)) return problem;
  return std::wstring();
}

}  // namespace

bool ParseScript(const std::wstring& script, VerbShapeLookup findVerb, std::vector<ScriptStep>* steps,
                 std::wstring* error) {
  const std::wstring text = !script.empty() && script[0] == 0xFEFF ? script.substr(1) : script;
  size_t start = 0;
  int line = 0;
  // `<=` lets a last line without a line feed be read; a trailing line feed yields one extra empty
  // line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring raw = text.substr(start, end - start);
    start = end + 1;
    // Skipped lines are counted too, so errors name the line as written.
    ++line;
    if (!raw.empty() && raw.back() == L'\r') raw.pop_back();
    const std::wstring trimmed = Trimmed(raw);
    if (trimmed.empty() || trimmed[0] == L'#') continue;
    ScriptStep step = StepOf(line, trimmed);
    const std::wstring problem = ProblemOf(step, findVerb);
    // Steps before the bad line stay in `steps`.
    if (!problem.empty()) {
      *error = LineProblem(line, problem);
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

std::wstring TextAfterFirstWord(const ScriptStep& step) {
  if (step.words.empty()) return std::wstring();
  // `rest` begins with the first word, so the search starts right after it: "T  hi there" gives
  // "hi there".
  const size_t start = step.rest.find_first_not_of(kBlanks, step.words[0].size());
  return start == std::wstring::npos ? std::wstring() : step.rest.substr(start);
}

std::wstring Unescape(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) out += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
  return out;
}

bool IsWholeNumber(const std::wstring& word) {
  // Empty is not a number; signs are refused.
  return !word.empty() && word.find_first_not_of(L"0123456789") == std::wstring::npos;
}
