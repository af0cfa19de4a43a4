# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which has
# std::thread). DOSVGA_WINDOWS_DEPS is where tools/cross-build-windows-libs put the libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOSVGA_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${DOSVGA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config finds only the cross-built libraries' files.
set(ENV{PKG_CONFIG_LIBDIR} "${DOSVGA_WINDOWS_DEPS}/lib/pkgconfig:${DOSVGA_WINDOWS_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
