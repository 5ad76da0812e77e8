# zvarchive.dll has a build tree of its own, with the win32-threads compiler: the posix-threads
# runtime kept a TLS index and about 19 KB of heap at every load and unload, and a host that
# reloads plug-ins ran out of TLS indexes after some thousand loads. GoogleTest and the test
# programs need the posix-threads compiler, and one tree has one C++ compiler. The DLL's tree reads
# the root CMakeLists.txt again with ZVARCHIVE_DLL_ONLY set, builds plugin/CMakeLists.txt, and writes
# the DLL into bin/ beside the programs that load it. Targets that load it depend on `zvarchive`.
include(ExternalProject)

# How the DLL's tree is configured; the reproducibility test configures a second one the same way.
set(ZVARCHIVE_DLL_CONFIGURE_ARGS
  -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/i686-w64-mingw32-win32.cmake
  -DCMAKE_BUILD_TYPE=MinSizeRel
  -DZVARCHIVE_DLL_ONLY=ON
)

ExternalProject_Add(zvarchive
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  PREFIX ${PROJECT_BINARY_DIR}/zvarchive-dll
  BINARY_DIR ${PROJECT_BINARY_DIR}/zvarchive-dll/build
  CMAKE_ARGS ${ZVARCHIVE_DLL_CONFIGURE_ARGS} -DZVARCHIVE_DLL_DIR=${PROJECT_BINARY_DIR}/bin
  # Its own make decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/bin/zvarchive.dll
)
