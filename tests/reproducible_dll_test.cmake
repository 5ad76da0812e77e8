# Builds zvarchive.dll a second time, from a copy of the sources in another folder into another
# build folder, and compares its bytes with the DLL of this build: neither folder may leave a trace
# in the DLL, nor the time of the build.
# Run by ctest: cmake -DSOURCE=DIR -DWORK=DIR -DDLL=FILE "-DCONFIGURE_ARGS=A|B|..." -P this file
string(REPLACE "|" ";" configure_args "${CONFIGURE_ARGS}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
endfunction()

# The files of the commit with their changes, and new files not yet committed; nothing ignored,
# such as build trees.
execute_process(COMMAND git -C ${SOURCE} ls-files --cached --others --exclude-standard
                RESULT_VARIABLE result OUTPUT_VARIABLE files)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} is not a git checkout: cannot tell its files from build output")
endif()
file(REMOVE_RECURSE ${WORK})
string(REPLACE "\n" ";" files "${files}")
foreach(file IN LISTS files)
  if(file AND EXISTS ${SOURCE}/${file})
    get_filename_component(folder ${file} DIRECTORY)
    file(COPY ${SOURCE}/${file} DESTINATION ${WORK}/other-source/${folder})
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${WORK}/other-source -B ${WORK}/other-build ${configure_args}
    -DZVARCHIVE_DLL_DIR=${WORK}/other-bin)
run(${CMAKE_COMMAND} --build ${WORK}/other-build)

file(SHA256 ${DLL} first)
file(SHA256 ${WORK}/other-bin/zvarchive.dll second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "The DLL built again differs:\n  ${DLL}: ${first}\n"
                      "  ${WORK}/other-bin/zvarchive.dll: ${second}")
endif()
message("Built again in ${WORK}: the same bytes, SHA-256 ${first}")
