# The source folders in one order. Each folder is one library that may use only
# the folders below it; the order is written down once, in the root
# CMakeLists.txt, by the order of add_subdirectory and each folder's BELOW list.
#
# A folder compiles against its own include view: a directory of links to
# itself and the folders below it, never the repository root. Including a
# folder above therefore fails to compile ("No such file"). A folder can only
# name folders already defined below it, so the graph has no cycle.
set(RILLMARK_VIEWS ${CMAKE_BINARY_DIR}/include-views)
set_property(GLOBAL PROPERTY RILLMARK_FOLDERS "")

# rillmark_folder(NAME [BELOW folder...] [EXCLUDE file...])
# Builds rillmark_NAME from NAME/*.cpp (globbed, so new files are picked up).
function(rillmark_folder name)
  cmake_parse_arguments(F "" "" "BELOW;EXCLUDE" ${ARGN})
  set(visible ${name})
  foreach(dep IN LISTS F_BELOW)
    get_property(seen GLOBAL PROPERTY RILLMARK_VISIBLE_${dep} SET)
    if(NOT seen)
      message(FATAL_ERROR "folder ${name} names ${dep} below it, but ${dep} is not defined before it")
    endif()
    get_property(depVisible GLOBAL PROPERTY RILLMARK_VISIBLE_${dep})
    list(APPEND visible ${depVisible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY RILLMARK_VISIBLE_${name} ${visible})
  set_property(GLOBAL APPEND PROPERTY RILLMARK_FOLDERS ${name})

  set(view ${RILLMARK_VIEWS}/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(f IN LISTS visible)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${view}/${f} SYMBOLIC)
  endforeach()

  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  foreach(x IN LISTS F_EXCLUDE)
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${name}/${x})
  endforeach()
  add_library(rillmark_${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(rillmark_${name} PUBLIC ${view})
  target_compile_options(rillmark_${name} PRIVATE ${RILLMARK_STRICT_WARNINGS})

  # The view alone would let "../screens/x.h" through, so the build refuses it.
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp ${PROJECT_SOURCE_DIR}/${name}/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/layer-checks/${name}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_SOURCE_DIR}/${name} -DSTAMP=${stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that ${name}/ includes only through its view" VERBATIM)
  add_custom_target(rillmark_${name}_includes DEPENDS ${stamp})
  add_dependencies(rillmark_${name} rillmark_${name}_includes)
  foreach(dep IN LISTS F_BELOW)
    target_link_libraries(rillmark_${name} PUBLIC rillmark_${dep})
  endforeach()
endfunction()

# Tests that the views hold: a header of every folder a folder may not use is
# not found through that folder's view, and its own headers are.
function(rillmark_folder_tests)
  get_property(folders GLOBAL PROPERTY RILLMARK_FOLDERS)
  set(dir ${CMAKE_BINARY_DIR}/layer-probes)
  file(MAKE_DIRECTORY ${dir})
  foreach(f IN LISTS folders)
    get_property(visible GLOBAL PROPERTY RILLMARK_VISIBLE_${f})
    foreach(g IN LISTS folders)
      file(GLOB headers ${PROJECT_SOURCE_DIR}/${g}/*.h)
      if(NOT headers)
        continue()
      endif()
      list(SORT headers)
      list(GET headers 0 header)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
      set(probe ${dir}/${f}-uses-${g}.cpp)
      file(WRITE ${probe} "#include \"${rel}\"\n")
      set(cmd ${CMAKE_CXX_COMPILER} -std=c++20 -E -o /dev/null -I${RILLMARK_VIEWS}/${f} ${probe})
      if(g IN_LIST visible)
        add_test(NAME layers.${f}.sees.${g} COMMAND ${cmd})
      else()
        add_test(NAME layers.${f}.cannot.include.${g} COMMAND ${cmd})
        set_tests_properties(layers.${f}.cannot.include.${g} PROPERTIES
          PASS_REGULAR_EXPRESSION "${rel}: No such file")
      endif()
    endforeach()
  endforeach()

  # The include check refuses paths that walk out of a view.
  foreach(kind relative absolute)
    set(fixture ${dir}/reaching-${kind})
    file(MAKE_DIRECTORY ${fixture})
    if(kind STREQUAL relative)
      file(WRITE ${fixture}/a.cpp "#include \"core/grid.h\"\n  #  include \"../screens/constant.h\"\n")
    else()
      file(WRITE ${fixture}/a.h "#include <vector>\n#include \"${PROJECT_SOURCE_DIR}/screens/constant.h\"\n")
    endif()
    add_test(NAME layers.include.check.refuses.${kind}
      COMMAND ${CMAKE_COMMAND} -DFOLDER=${fixture} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
    set_tests_properties(layers.include.check.refuses.${kind} PROPERTIES
      PASS_REGULAR_EXPRESSION "reaches past its folder's view.*screens/constant.h")
  endforeach()
endfunction()
