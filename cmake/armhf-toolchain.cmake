# Cross build for 32-bit ARM (armhf), the device class the game is made for: char is
# unsigned there, long and pointers are 32 bits. Debian's cross compilers and the armhf
# libraries installed beside the native ones (scripts/install-deps.sh --armhf).
# scripts/build-armhf.sh drives it; the programs run on the build machine under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# Test discovery and ctest start the ARM programs through this. The loader and the C
# library both come from Debian's armhf runtime (libc6:armhf), as on an armhf system: with
# -L /usr/arm-linux-gnueabihf the cross toolchain's loader (its own glibc build) met
# libc6:armhf's libc.so.6 through the library cache, and the first pthread_create crashed.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)

# Programs (pkg-config, python) are the build machine's; libraries and packages are
# looked up under the armhf multiarch directories (CMAKE_LIBRARY_ARCHITECTURE).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
