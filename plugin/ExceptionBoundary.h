#pragma once

// Where the host or Windows calls into the plug-in: the export callbacks, the command callbacks
// and the list window's procedure. A C++ exception that crossed back into their code would end
// the host, so whatever the work meets stops here and the caller gets its usual answer.
template <typename Function, typename... Arguments>
void CallGuarded(Function&& function, Arguments&&... arguments) noexcept {
  try {
    function(arguments...);
  } catch (...) {
  }
}

// The same, for an export: every one answers the host 0, whatever its work met.
template <typename Function, typename... Arguments>
int RunGuarded(Function&& function, Arguments&&... arguments) noexcept {
  CallGuarded(function, arguments...);
  return 0;
}
