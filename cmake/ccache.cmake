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

# Paths of this checkout given to the compiler by -D would make every file of a target
# hash apart from another clone's: each definition goes only to the files that name it.
#   vorlix_define_where_used(TARGET NAME=VALUE...)
function(vorlix_define_where_used target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    file(READ ${path} text)
    foreach(definition ${ARGN})
      string(REGEX REPLACE "=.*" "" name "${definition}")
      string(FIND "${text}" "${name}" at)
      if(at GREATER -1)
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
      endif()
    endforeach()
  endforeach()
endfunction()
