/*
 * Looks a verb up by name in the action, expectation and mail tables, in that order, and returns
 * the first row whose shape has that name.
 */
#include "sandbox/script/ScriptVerbs.h"

const Verb* FindVerb(const std::wstring& name) {
  for (const VerbTable& table : {ActionVerbs(), ExpectationVerbs(), MailVerbs()}) {
    for (const Verb* verb = table.begin; verb != table.end; ++verb) {
      if (name == verb->shape.name) return verb;
    }
  }
  return nullptr;
}

const VerbShape* FindVerbShape(const std::wstring& name) {
  const Verb* verb = FindVerb(name);
  return verb != nullptr ? &verb->shape : nullptr;
}
