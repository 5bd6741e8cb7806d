# SDL 1.2, SDL_ttf for a cross build, standing in for pkg-config's target of the same
# name. The headers come from the target's -dev packages unpacked, not installed, into
# VORLIX_CROSS_SYSROOT (installing libsdl1.2-dev:armhf would make apt remove the native
# one). Each library is the sysroot's when its runtime package is unpacked there (arm64,
# where SDL 1.2 is sdl12-compat's), else the installed one (armhf), named in full: the
# sysroot's libSDL.so links dangle, and the linker would fall back to the static ones.
# Xlib's headers are the build machine's (/usr/include): the game does not link libX11.
if(NOT EXISTS "${VORLIX_CROSS_SYSROOT}/usr/include/SDL/SDL_ttf.h")
  message(FATAL_ERROR "VORLIX_CROSS_SYSROOT must hold usr/include/SDL with SDL_ttf.h")
endif()
set(vorlix_cross_libdirs)
foreach(dir IN ITEMS "${VORLIX_CROSS_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}"
                     "${VORLIX_CROSS_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}"
                     /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  if(IS_DIRECTORY "${dir}")
    list(APPEND vorlix_cross_libdirs "${dir}")
  endif()
endforeach()
if(VORLIX_CROSS_ARCH STREQUAL "arm64")
  set(vorlix_sdl_dir "${VORLIX_CROSS_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat")
  list(PREPEND vorlix_cross_libdirs "${vorlix_sdl_dir}")
else()
  set(vorlix_sdl_dir)
endif()
set(vorlix_cross_libs)
foreach(lib IN ITEMS libSDL-1.2.so.0 libSDL_ttf-2.0.so.0)
  find_file(vorlix_lib_${lib} ${lib} PATHS ${vorlix_cross_libdirs} NO_DEFAULT_PATH)
  if(NOT vorlix_lib_${lib})
    message(FATAL_ERROR "no ${lib} for ${VORLIX_CROSS_ARCH} in ${vorlix_cross_libdirs}")
  endif()
  list(APPEND vorlix_cross_libs ${vorlix_lib_${lib}})
endforeach()
list(TRANSFORM vorlix_cross_libdirs PREPEND "-Wl,-rpath-link," OUTPUT_VARIABLE vorlix_rpath_links)
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE "${VORLIX_CROSS_SYSROOT}/usr/include/SDL")
target_compile_definitions(PkgConfig::SDL INTERFACE _GNU_SOURCE=1 _REENTRANT)
target_link_libraries(PkgConfig::SDL INTERFACE ${vorlix_cross_libs})
target_link_options(PkgConfig::SDL INTERFACE ${vorlix_rpath_links})
