# The web build (scripts/build-web.sh, with Debian's emscripten): the show as WebAssembly for the
# page in show/page/. SDL2 and libopenmpt come from the prefix scripts/build-web-libs.sh fills; every
# GL name the engine calls comes from tovnik_gl's web layer, which draws with the browser's WebGL.
set(TOVNIK_WEB_PREFIX "" CACHE PATH "Where the WebAssembly SDL2 and libopenmpt are installed (the folder scripts/build-web-libs.sh prints)")
if(NOT EXISTS ${TOVNIK_WEB_PREFIX}/lib/libSDL2.a OR NOT EXISTS ${TOVNIK_WEB_PREFIX}/lib/libopenmpt.a)
  message(FATAL_ERROR "The web build needs SDL2 and libopenmpt for WebAssembly: run scripts/build-web-libs.sh "
    "and name the folder it prints in TOVNIK_WEB_PREFIX (now '${TOVNIK_WEB_PREFIX}')")
endif()

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${TOVNIK_WEB_PREFIX}/lib/libSDL2.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOVNIK_WEB_PREFIX}/include/SDL2)
add_library(PkgConfig::OPENMPT STATIC IMPORTED)
set_target_properties(PkgConfig::OPENMPT PROPERTIES IMPORTED_LOCATION ${TOVNIK_WEB_PREFIX}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOVNIK_WEB_PREFIX}/include)
