#pragma once
#include <string>
#include <vector>

// The language of the sandbox's scripts, plain of windows: one step a line, a verb and its
// words; blank lines and lines starting with `#` are skipped. Which verbs exist is the runner's
// business; the language only asks each verb's shape.

// One line of a script: what the user does next, or what must be true now.
struct ScriptStep {
  int line = 0;
  std::wstring text;               // the line as written, for the transcript
  std::wstring verb;
  std::vector<std::wstring> words;  // the arguments split at spaces and tabs
  std::wstring rest;                // the arguments as one text
};

// What the parser needs to know of a verb: how many words it takes at least, and a check of
// its words that can refuse the script before it runs (null for none).
struct VerbShape {
  const wchar_t* name;
  int minimumWords;
  bool (*checkWords)(const ScriptStep& step, std::wstring* problem);
};

// The shape of the verb so named, or null when there is no such verb.
using VerbShapeLookup = const VerbShape* (*)(const std::wstring& name);

// Reads a whole script (a byte-order mark allowed, LF or CRLF line ends). On a bad line returns
// false with `error` naming the line and what is wrong with it.
bool ParseScript(const std::wstring& script, VerbShapeLookup findVerb, std::vector<ScriptStep>* steps,
                 std::wstring* error);

// A word of digits only, such as a size in pixels.
bool IsWholeNumber(const std::wstring& word);

// "NAME TEXT...": the text after the first word, spaces and all; empty when there is none.
std::wstring TextAfterFirstWord(const ScriptStep& step);

// Texts in a script write a line feed as \n; Escaped writes it back so for the transcript.
std::wstring Unescape(const std::wstring& text);
std::wstring Escaped(const std::wstring& text);
