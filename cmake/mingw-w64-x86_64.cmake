# mingw-w64-x86_64.cmake - cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# Debian installs two threading variants side by side and the unsuffixed
# names may point at the win32 one, which lacks std::thread and friends;
# the -posix compilers are named so that the choice never depends on the
# machine's alternatives.
set(LINTAVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LINTAVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LINTAVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LINTAVO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LINTAVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the compiler's runtime (libgcc, libstdc++,
# winpthread) is linked in, so it needs no DLL beyond the system's own.
# The main thread gets the stack the executable asks for (2 MiB by MinGW's
# default); the 8 MiB of a Linux shell keeps the depth limits of both builds
# the same.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--stack,8388608")
# A release executable carries no symbol table; it is shipped, not debugged.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
