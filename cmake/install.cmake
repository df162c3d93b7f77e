# Installing like any Linux game (GNU folders, desktop entry, icons, AppStream
# metadata, manual pages) and the Debian package made from that install.
include(GNUInstallDirs)

set(RILLMARK_APP_ID net.rillmark.Rillmark)
set(RILLMARK_CONTENT_SUBDIR ${CMAKE_INSTALL_DATADIR}/rillmark)
set(RILLMARK_FULL_CONTENT_DIR ${CMAKE_INSTALL_FULL_DATADIR}/rillmark)
set(RILLMARK_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/rillmark)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(gen ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gen}/gz)

include(cmake/version.cmake)

# Where the programs look for content. The build tree mirrors the installed
# layout with links to the content's folders, so no source path is compiled in;
# beside them, the rasters the build makes.
set(build_content ${PROJECT_BINARY_DIR}/share/rillmark)
if(IS_SYMLINK ${build_content})
  file(REMOVE ${build_content})  # a whole-folder link from an older build tree
endif()
file(MAKE_DIRECTORY ${build_content})
file(GLOB content_entries RELATIVE ${PROJECT_SOURCE_DIR}/content ${PROJECT_SOURCE_DIR}/content/*)
foreach(entry IN LISTS content_entries)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/content/${entry} ${build_content}/${entry} SYMBOLIC)
endforeach()
target_compile_definitions(rillmark_app PRIVATE
  RILLMARK_INSTALL_CONTENT_DIR="${RILLMARK_FULL_CONTENT_DIR}"
  RILLMARK_BUILD_DIR="${PROJECT_BINARY_DIR}")

# Debian keeps games in /usr/games (scripts/package.sh sets "games"); the
# tools stay in the bin folder either way.
set(RILLMARK_INSTALL_GAMEDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder under the prefix for the game program")
install(TARGETS rillmark RUNTIME DESTINATION ${RILLMARK_INSTALL_GAMEDIR})
install(TARGETS rillmark-levels rillmark-level-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The network helper is the game's, not the player's: a libexec program.
set(RILLMARK_INSTALL_HELPERDIR ${CMAKE_INSTALL_LIBEXECDIR}/rillmark)
install(TARGETS rillmark-fetch RUNTIME DESTINATION ${RILLMARK_INSTALL_HELPERDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${RILLMARK_CONTENT_SUBDIR})

# The first screens' pictures at the default window size, rasterised by the
# game itself once it is built, and shipped read-only beside the content.
file(GLOB_RECURSE raster_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sprites/*
  ${PROJECT_SOURCE_DIR}/content/fonts/*)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/rasters.stamp
  COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:rillmark> -DCONTENT=${PROJECT_SOURCE_DIR}/content
    -DOUT=${build_content}/rasters -DWORK=${PROJECT_BINARY_DIR}/rasters-work
    -P ${PROJECT_SOURCE_DIR}/cmake/ship_rasters.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/rasters.stamp
  DEPENDS rillmark ${raster_inputs} ${PROJECT_SOURCE_DIR}/cmake/ship_rasters.cmake
  COMMENT "Rasterising the first screens' pictures to ship with the game"
  VERBATIM)
add_custom_target(rillmark_rasters ALL DEPENDS ${PROJECT_BINARY_DIR}/rasters.stamp)
install(DIRECTORY ${build_content}/rasters DESTINATION ${RILLMARK_CONTENT_SUBDIR})

# The tunes decoded by the build, with the SDL_mixer the game plays them with:
# the game then reads samples as the music plays instead of decoding them.
add_executable(rillmark_decode_music ${PROJECT_SOURCE_DIR}/packaging/decode_music.cpp
  ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_music.cpp)
target_include_directories(rillmark_decode_music PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(rillmark_decode_music PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MEDIA)
file(GLOB tunes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sounds/*.ogg)
set(decoded_tunes)
foreach(tune IN LISTS tunes)
  cmake_path(GET tune STEM name)
  set(out ${build_content}/decoded/${name}.wav)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${build_content}/decoded
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:rillmark_decode_music> ${tune} ${out}
    DEPENDS rillmark_decode_music ${tune}
    COMMENT "Decoding ${name} to ship with the game"
    VERBATIM)
  list(APPEND decoded_tunes ${out})
endforeach()
add_custom_target(rillmark_decoded_music ALL DEPENDS ${decoded_tunes})
install(DIRECTORY ${build_content}/decoded DESTINATION ${RILLMARK_CONTENT_SUBDIR})

# The full path: Debian's /usr/games is not on every PATH (root's, for one).
cmake_path(ABSOLUTE_PATH RILLMARK_INSTALL_GAMEDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE game_dir)
# Where the game finds the helper: relative to itself first (a staged or moved
# install), then installed, and for programs in the build tree the built one.
cmake_path(ABSOLUTE_PATH RILLMARK_INSTALL_HELPERDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE helper_dir)
file(RELATIVE_PATH helper_from_game ${game_dir} ${helper_dir})
set(RILLMARK_FULL_HELPER_PATH ${helper_dir}/rillmark-fetch)
target_compile_definitions(rillmark_platform PRIVATE
  RILLMARK_FETCH_FROM_GAME="${helper_from_game}" RILLMARK_FETCH_INSTALLED="${RILLMARK_FULL_HELPER_PATH}"
  RILLMARK_FETCH_BUILT="$<TARGET_FILE:rillmark-fetch>" RILLMARK_BUILD_TREE="${PROJECT_BINARY_DIR}")
set(RILLMARK_FULL_GAME_PATH ${game_dir}/rillmark)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${RILLMARK_APP_ID}.desktop.in ${gen}/${RILLMARK_APP_ID}.desktop @ONLY)
install(FILES ${gen}/${RILLMARK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${RILLMARK_APP_ID}.metainfo.xml.in
  ${gen}/${RILLMARK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${gen}/${RILLMARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the game's own icon sprite, and PNGs drawn from it by the SVG reader
# the game itself uses.
set(icon_svg ${PROJECT_SOURCE_DIR}/content/sprites/app-icon.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${RILLMARK_APP_ID}.svg)
add_executable(rillmark_svg_to_png ${PROJECT_SOURCE_DIR}/packaging/svg_to_png.cpp)
target_link_libraries(rillmark_svg_to_png PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MEDIA)
set(icon_pngs)
foreach(size 48 128 256)
  set(png ${gen}/icons/${size}x${size}/${RILLMARK_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icons/${size}x${size}
    # A build tool, not the game: a sanitized build must not fail on SDL's own leaks.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:rillmark_svg_to_png> ${icon_svg} ${size} ${png}
    DEPENDS rillmark_svg_to_png ${icon_svg}
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the Debian changelog are stored compressed, as Debian asks.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(gzipped)
# rillmark_gzip(NAME): ${gen}/NAME -> ${gen}/gz/NAME.gz
function(rillmark_gzip name)
  set(out ${gen}/gz/${name})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${gen}/${name} ${out}
    COMMAND ${GZIP_PROGRAM} -9nf ${out}
    DEPENDS ${gen}/${name}
    VERBATIM)
  set(gzipped ${gzipped} ${out}.gz PARENT_SCOPE)
endfunction()
foreach(page rillmark.6 rillmark-levels.1 rillmark-level-service.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.in ${gen}/${page} @ONLY)
  rillmark_gzip(${page})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${gen}/gz/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${gen}/changelog @ONLY)
rillmark_gzip(changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${gen}/gz/changelog.gz DESTINATION ${RILLMARK_DOC_SUBDIR})

add_custom_target(rillmark_install_files ALL DEPENDS ${icon_pngs} ${gzipped})

# Debian package: scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Rillmark developers")
set(CPACK_PACKAGE_CONTACT "The Rillmark developers <developers@rillmark.net>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://rillmark.net/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hexagonal water-pipe puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
  "Turn hexagonal tiles by sixty degrees until water runs from every fountain
to every sprout. Pumps pollute the water, purifiers clean it and doors share
it; thirty levels in four sections lead to a small 3D garden.
.
The package also holds the level designer's tools: rillmark-levels validates,
solves and renders levels, and rillmark-level-service serves a folder of
levels to the game.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The package installs where the build expects to live (scripts/package.sh: /usr).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game opens the media libraries at first use, where dpkg-shlibdeps cannot
# see them: the first versions with every function and option it calls. The
# network helper links libcurl, but needs options newer than the symbols say.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-image-2.0-0 (>= 2.6.0), libsdl2-ttf-2.0-0 (>= 2.20.0), libsdl2-mixer-2.0-0 (>= 2.6.0), libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
