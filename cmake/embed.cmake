# Turns content files into a static library that registers them as built-in
# resource texts, keyed by their path under the content folder without extension.
function(rillmark_embed target root)
  set(globs ${ARGN})
  set(files)
  foreach(g IN LISTS globs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/${g})
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DOUT=${out} "-DFILES=${files}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_write.cmake
    DEPENDS ${files} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_write.cmake
    COMMENT "Embedding content for ${target}"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  target_link_libraries(${target} PUBLIC rillmark_platform)
endfunction()
