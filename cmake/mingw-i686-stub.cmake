# The stub's cross build: clang and lld for 32-bit Windows, on the
# mingw-w64 headers and libraries of GCC 12's win32 thread model, whose
# runtime uses the system's threads directly (the posix one brings
# winpthreads into every program). The whole-program optimisation of clang
# and lld makes the stub 13 KB smaller than GCC's does from the same code.
# The tests and tools keep GCC with the posix model (they use std::thread,
# which the win32 model lacks in GCC 12).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)

# clang does not find GCC's files for this target on its own: the C++
# library's headers, the compiler's and the system's, and the libraries.
set(KV_MINGW_GCC /usr/lib/gcc/i686-w64-mingw32/12-win32)
set(KV_MINGW_ROOT /usr/i686-w64-mingw32)
set(kv_includes "-nostdinc -isystem ${KV_MINGW_GCC}/include/c++ -isystem ${KV_MINGW_GCC}/include/c++/i686-w64-mingw32")
string(APPEND kv_includes " -isystem ${KV_MINGW_GCC}/include/c++/backward -isystem ${KV_MINGW_ROOT}/include")
string(APPEND kv_includes " -isystem ${KV_MINGW_GCC}/include")
# x87 arithmetic, as GCC's code for this target does: floating-point
# results stay those of the tests and tools.
set(CMAKE_C_FLAGS_INIT "-march=pentiumpro ${kv_includes}")
set(CMAKE_CXX_FLAGS_INIT "-march=pentiumpro -nostdinc++ ${kv_includes}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -Wno-unused-command-line-argument -L${KV_MINGW_GCC} -L${KV_MINGW_ROOT}/lib")
# The compiler checks build libraries: a test program would need the C
# runtime's start-up, which the stub does without.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
