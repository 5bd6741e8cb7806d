# Cross build for ARM, VORLIX_CROSS_ARCH being
#   armhf  32-bit ARM, the device class the game is made for: char is unsigned there,
#          long and pointers are 32 bits; classic SDL 1.2 from the installed armhf
#          runtime packages;
#   arm64  64-bit ARM, today's handhelds: the game links sdl12-compat (SDL 1.2 on SDL 2),
#          and every library comes from the sysroot.
# Debian's cross compilers; SDL's headers (and for arm64 its libraries) unpacked into
# VORLIX_CROSS_SYSROOT (cmake/cross-sdl.cmake). scripts/build-cross.sh prepares the
# sysroot and drives the build; the programs run on the build machine under qemu-user.
set(VORLIX_CROSS_ARCH "" CACHE STRING "armhf or arm64")
set(VORLIX_CROSS_SYSROOT "" CACHE PATH "Unpacked SDL, SDL_ttf (and for arm64 runtime) packages")
# try_compile projects read this file again: hand them the two settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLIX_CROSS_ARCH VORLIX_CROSS_SYSROOT)

if(VORLIX_CROSS_ARCH STREQUAL "armhf")
  set(CMAKE_SYSTEM_PROCESSOR arm)
  set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
  # The loader and the C library both come from Debian's armhf runtime (libc6:armhf), as
  # on an armhf system: with -L /usr/arm-linux-gnueabihf the cross toolchain's loader (its
  # own glibc build) met libc6:armhf's libc.so.6 through the library cache, and the first
  # pthread_create crashed.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)
elseif(VORLIX_CROSS_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
  # Loader, C library and SDL all from the sysroot's unpacked arm64 packages (qemu looks
  # there first for every file the program opens). The programs link sdl12-compat's
  # libSDL-1.2.so.0, as the game ships with it; run here, the loader finds classic SDL
  # 1.2's of the same name, as on armhf: the unit tests take classic SDL's own blits,
  # blends and stretch as the reference, which SDL 2's under sdl12-compat are not, on
  # any processor. Put .../sdl12-compat first on LD_LIBRARY_PATH to run on SDL 2.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${VORLIX_CROSS_SYSROOT}")
else()
  message(FATAL_ERROR "VORLIX_CROSS_ARCH must be armhf or arm64")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_LIBRARY_ARCHITECTURE}-g++)

# No run path into the build machine's sysroot: the programs find their libraries as on
# the device (the port's launcher, LD_LIBRARY_PATH) or as the emulator above sets.
set(CMAKE_SKIP_BUILD_RPATH ON)

# Programs (pkg-config, python) are the build machine's; libraries and packages are
# looked up under the target's multiarch directories (CMAKE_LIBRARY_ARCHITECTURE).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
