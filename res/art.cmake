# make_art(VAR NAME...): makes the named files (app.ico, logo.bmp, logo.png, logo-dark.png,
# icon16.png, icon192.png, icon512.png) from the art's text pixel maps by res/make_art.py,
# in the current binary folder, at build time; VAR gets their paths. The program and the
# page each make theirs.
function(make_art var)
  set(outputs)
  foreach(name IN LISTS ARGN)
    list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/art/*)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/res/make_art.py ${CMAKE_CURRENT_BINARY_DIR} ${ARGN}
    DEPENDS ${PROJECT_SOURCE_DIR}/res/make_art.py ${sources}
    VERBATIM)
  set(${var} ${outputs} PARENT_SCOPE)
endfunction()
