# The file VERSION holds the plug-in's version, e.g. 1.1. It becomes generated/Version.h, which the
# information record and the version resource read; scripts/package names the zip after it.
file(STRINGS ${PROJECT_SOURCE_DIR}/VERSION ZVARCHIVE_VERSION LIMIT_COUNT 1)
if(NOT ZVARCHIVE_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "VERSION holds \"${ZVARCHIVE_VERSION}\"; expected up to four numbers, e.g. 1.1")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/VERSION)
# The version resource wants four numbers: 1.1 is 1.1.0.0.
string(REPLACE "." ";" parts "${ZVARCHIVE_VERSION}")
list(LENGTH parts count)
while(count LESS 4)
  list(APPEND parts 0)
  math(EXPR count "${count} + 1")
endwhile()
string(REPLACE ";" "," ZVARCHIVE_VERSION_NUMBERS "${parts}")
string(REPLACE ";" "." ZVARCHIVE_VERSION_TEXT "${parts}")
set(ZVARCHIVE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/plugin/Version.h.in ${ZVARCHIVE_GENERATED_DIR}/Version.h @ONLY)
