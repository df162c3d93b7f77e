# rillmark_version.h: the project version for every program's --version.
configure_file(${PROJECT_SOURCE_DIR}/packaging/rillmark_version.h.in
  ${PROJECT_BINARY_DIR}/generated/rillmark_version.h @ONLY)
target_include_directories(rillmark_platform PUBLIC ${PROJECT_BINARY_DIR}/generated)
