# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread variant, whose
# C++ library has std::thread and std::filesystem). Programs are linked statically, so that
# they run without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_wf_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_wf_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_wf_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_wf_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_wf_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
