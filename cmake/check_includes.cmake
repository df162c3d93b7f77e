# cmake -DFOLDER=DIR -DSTAMP=FILE -P check_includes.cmake
# A folder's include view stops at the folders below it, but a path with ".."
# or an absolute path would walk past it; refuse both, then touch STAMP.
file(GLOB_RECURSE files ${FOLDER}/*.cpp ${FOLDER}/*.h)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*\\.\\.|/)")
  foreach(line IN LISTS lines)
    string(APPEND bad "\n  ${f}: ${line}")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "an include reaches past its folder's view; name the header from its folder "
    "(\"core/grid.h\"):${bad}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
