# Cross-compiles for 32-bit Windows with the win32-threads MinGW-w64 compilers. Only zvarchive.dll
# is built with these (cmake/PluginDll.cmake): their runtime needs no thread library, so a host can
# load and unload the DLL without losing a TLS index and heap each time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The plug-in's code is linked with link-time optimisation, so its archive needs the compiler's
# plug-in to index it.
set(CMAKE_AR     i686-w64-mingw32-gcc-ar-win32)
set(CMAKE_RANLIB i686-w64-mingw32-gcc-ranlib-win32)
set(CMAKE_C_COMPILER_AR       ${CMAKE_AR})
set(CMAKE_CXX_COMPILER_AR     ${CMAKE_AR})
set(CMAKE_C_COMPILER_RANLIB   ${CMAKE_RANLIB})
set(CMAKE_CXX_COMPILER_RANLIB ${CMAKE_RANLIB})
