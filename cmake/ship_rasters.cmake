# Plays the first screens (and the section map) once in the build's game (no window, no sound) and
# keeps the pictures and texts it rasterised: the game ships them, so a first
# start shows whole frames without waiting for a rasteriser.
#   cmake -DGAME=... -DCONTENT=... -DOUT=... -DWORK=... -P ship_rasters.cmake
file(REMOVE_RECURSE ${WORK} ${OUT})
file(MAKE_DIRECTORY ${WORK} ${OUT})

# run(NAME SCRIPT_TEXT [ARGS...]): one start in its own data folder.
function(run name script)
  set(data ${WORK}/${name})
  file(MAKE_DIRECTORY ${data})
  if(NOT name STREQUAL "first")
    # A player who has seen the intro.
    file(WRITE ${data}/prefs.json "{\n\"intro\": {\"i\": 1}\n}\n")
  endif()
  file(WRITE ${WORK}/${name}.txt "${script}\nquit\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      RILLMARK_CONTENT_DIR=${CONTENT} RILLMARK_CACHE_DIR=${data}/cache ASAN_OPTIONS=detect_leaks=0
      ${GAME} --hidden --data-dir ${data} --script ${WORK}/${name}.txt ${ARGN}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "rasters for ${name}: the game ended with ${result}: ${err}")
  endif()
endfunction()

# A first start: the intro, its page, the level select, then home to the menu and its preview.
run(first "wait 2\nclick 270 480\nwait 1.5\nclick 456 904\nwait 1.5\nclick 492 50\nwait 2")
run(menu "wait 1.5" --scene MenuScene)
run(play "wait 2" --scene PlayScene)
run(levels "wait 1.5" --scene LevelScene)
run(sections "wait 1.5" --scene SectionScene)

file(GLOB_RECURSE made ${WORK}/*.argb)
list(LENGTH made count)
if(count EQUAL 0)
  message(FATAL_ERROR "rasters: the game kept no pictures in ${WORK}")
endif()
file(COPY ${made} DESTINATION ${OUT})
file(REMOVE_RECURSE ${WORK})
