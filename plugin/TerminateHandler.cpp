// Replaces the runtime's verbose terminate handler, which writes the demangled name of the
// uncaught exception to standard error. A host has no console to show it on, and the demangler
// and the formatted output behind it were a third of the DLL. The process ends as before.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
