// Replaces where the runtime keeps the state of the exceptions being handled. Its own copy is
// per thread, in emulated thread-local storage that is allocated when a thread first throws: when
// memory had run out by then, the runtime aborted the process instead of throwing std::bad_alloc,
// and every load of the DLL that threw at all kept a TLS index after it was unloaded. All of the
// plug-in runs on the host's user-interface thread, so one copy in static storage serves.
#include <cxxabi.h>

namespace {

// The runtime's own layout: the stack of caught exceptions and the count of uncaught ones.
struct ExceptionState {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

ExceptionState exceptionState;

}  // namespace

namespace __cxxabiv1 {

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept {
  return reinterpret_cast<__cxa_eh_globals*>(&exceptionState);
}

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept {
  return reinterpret_cast<__cxa_eh_globals*>(&exceptionState);
}

}  // namespace __cxxabiv1
