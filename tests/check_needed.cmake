# cmake -DBINARY=... -P check_needed.cmake: fails when the binary names, among
# the libraries loaded before main, one the game opens at first use or libcurl,
# which only its network helper (rillmark-fetch) loads.
execute_process(COMMAND readelf -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf -d ${BINARY} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entries read from ${BINARY}")
endif()
foreach(line IN LISTS needed)
  if(line MATCHES "libSDL2_(image|ttf|mixer)|libcurl")
    message(FATAL_ERROR "${BINARY} loads at start what it should open at first use: ${line}")
  endif()
endforeach()
