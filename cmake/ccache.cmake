# Every compile goes through ccache when it is installed, its cache kept outside the
# checkout (CCACHE_DIR, else ccache's own default under the home folder), so that another
# checkout in another folder, and every build tree of this one, finds what was compiled
# before. Paths under the source tree are made relative to it and the build folder is
# left out of the hash: a tree at the same depth in another clone hashes the same.
# VORLIX_CCACHE=OFF compiles without it.
find_program(VORLIX_CCACHE_PROGRAM ccache)
if(VORLIX_CCACHE_PROGRAM)
  option(VORLIX_CCACHE "Compile through ccache" ON)
else()
  option(VORLIX_CCACHE "Compile through ccache" OFF)
endif()
# Fixed when the tree is configured: debhelper gives the package build an empty home.
if(DEFINED ENV{CCACHE_DIR})
  set(vorlix_ccache_dir_default "$ENV{CCACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(vorlix_ccache_dir_default "$ENV{XDG_CACHE_HOME}/ccache")
else()
  set(vorlix_ccache_dir_default "$ENV{HOME}/.cache/ccache")
endif()
set(VORLIX_CCACHE_DIR "${vorlix_ccache_dir_default}" CACHE PATH "ccache's cache folder")
if(VORLIX_CCACHE)
  if(NOT VORLIX_CCACHE_PROGRAM)
    message(FATAL_ERROR "VORLIX_CCACHE is on but there is no ccache")
  endif()
  set(vorlix_launcher env CCACHE_DIR=${VORLIX_CCACHE_DIR}
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${VORLIX_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${vorlix_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vorlix_launcher})
endif()
