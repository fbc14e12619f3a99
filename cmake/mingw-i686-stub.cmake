# The stub's cross build: the same compiler with the win32 thread model,
# whose runtime uses the system's threads directly; the posix one brings
# winpthreads into every program. The tests and tools keep the posix model
# (they use std::thread, which this model lacks in GCC 12).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
# Archives of link-time code need the compiler's wrappers, which give them
# a symbol index the linker can read.
set(CMAKE_AR /usr/bin/i686-w64-mingw32-gcc-ar-win32)
set(CMAKE_RANLIB /usr/bin/i686-w64-mingw32-gcc-ranlib-win32)
