#pragma once
#include <string>

#include "sandbox/script/ScriptLanguage.h"

class ScriptRunner;

// The verbs of the script language and what the runner does for each. A new verb is one handler
// and one row in its file's table: ScriptActions.cpp, ScriptExpectations.cpp or
// ScriptMailVerbs.cpp (broken mail), the three tables FindVerb looks in.

enum class StepOutcome {
  kDone,       // the next step may follow at once
  kInputSent,  // the next step waits until the client has handled the input
  kWaiting,    // the runner waits for what the step asked for (time, a restart)
};

// Carries out one step; a failed one ends the run through ScriptRunner::Fail.
using VerbHandler = StepOutcome (*)(ScriptRunner& runner, const ScriptStep& step);

struct Verb {
  VerbShape shape;
  VerbHandler handler;
};

struct VerbTable {
  const Verb* begin;
  const Verb* end;
};

// Actions: user input, and the steps that are no input (waiting, pictures, changes made behind
// the client's back).
VerbTable ActionVerbs();
// Expectations: each checks the state now.
VerbTable ExpectationVerbs();
// Broken mail: made behind the client's back, previewed and checked (ScriptMailVerbs.cpp).
VerbTable MailVerbs();

// The verb so named in any table, or null.
const Verb* FindVerb(const std::wstring& name);
// The same, as the parser asks for it.
const VerbShape* FindVerbShape(const std::wstring& name);
