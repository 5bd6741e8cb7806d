# SDL 1.2, SDL_ttf and X11 for a cross build, standing in for pkg-config's target of the
# same name. The headers come from the armhf -dev packages unpacked, not installed, into
# a sysroot in the build tree (installing libsdl1.2-dev:armhf would make apt remove the
# native one). The libraries are the installed armhf runtime ones, named in full: the
# sysroot's libSDL.so links dangle, and the linker would fall back to the static ones.
set(VORLIX_SDL_SYSROOT "" CACHE PATH "Unpacked armhf SDL and SDL_ttf -dev packages")
if(NOT EXISTS "${VORLIX_SDL_SYSROOT}/usr/include/SDL/SDL_ttf.h")
  message(FATAL_ERROR "VORLIX_SDL_SYSROOT must hold usr/include/SDL with SDL_ttf.h")
endif()
set(vorlix_cross_libdir /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE "${VORLIX_SDL_SYSROOT}/usr/include/SDL")
target_compile_definitions(PkgConfig::SDL INTERFACE _GNU_SOURCE=1 _REENTRANT)
target_link_libraries(PkgConfig::SDL INTERFACE
  ${vorlix_cross_libdir}/libSDL-1.2.so.0
  ${vorlix_cross_libdir}/libSDL_ttf-2.0.so.0
  ${vorlix_cross_libdir}/libX11.so)
target_link_options(PkgConfig::SDL INTERFACE -Wl,-rpath-link,${vorlix_cross_libdir})
