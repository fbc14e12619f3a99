# Win32 tree: the stub, the Windows tools and the tests that run under Wine.
set(KV_PEFIX "" CACHE FILEPATH "native post-link tool that moves the PE header to offset 256")

set(KV_SIZE_FLAGS -Os -ffunction-sections -fdata-sections)
set(KV_LINK_FLAGS -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
# The stub and the extraction's floor inflate with zlib built from source
# (third_party/zlib); the tools and tests, which also deflate, keep the
# system's library.
add_subdirectory(${CMAKE_SOURCE_DIR}/third_party/zlib ${CMAKE_BINARY_DIR}/third_party/zlib)
set(KV_ZLIB ZLIB::ZLIB)

function(kv_win_library name)
  add_library(${name} STATIC ${KV_PORTABLE_SOURCES} ${KV_WIN_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KV_WARNINGS} ${KV_SIZE_FLAGS} ${ARGN})
  target_compile_definitions(${name} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_libraries(${name} PUBLIC ${KV_ZLIB} user32 gdi32 advapi32 shell32)
  target_link_options(${name} PUBLIC ${KV_LINK_FLAGS})
endfunction()

if(KV_STUB_TREE)
  # The stub's own tree (src/CMakeLists.txt starts it from the main one,
  # cmake/mingw-i686-stub.cmake gives its compiler): the library and the
  # stub only, optimised at link time, so that only what the stub calls is
  # kept across all our files.
  # No type information: nothing asks for a type at run time. No
  # exceptions and no unwind tables: failures are results, and what the
  # library would throw ends the process (src/stub/cxx_runtime_win.cpp). The
  # link step compiles again under LTO, so it gets the same flags. No
  # locks around the first use of a function's static: the stub runs on
  # one thread (its waits and downloads are driven by its window's timer
  # and message loop). Code for size first: the inner loops are zlib's
  # (built apart, for speed) and the system's.
  set(KV_NO_UNWIND_FLAGS -fno-exceptions -fno-asynchronous-unwind-tables -fno-unwind-tables)
  set(KV_LTO_FLAGS -flto -fno-rtti -fno-threadsafe-statics ${KV_NO_UNWIND_FLAGS} -Oz)
  # At link time a call is inlined only where that makes the code smaller
  # (its estimated cost below zero), not merely where it costs little: 1 KB.
  set(KV_LTO_LINK_FLAGS -flto ${KV_NO_UNWIND_FLAGS} -Oz -Wl,-mllvm,-inline-threshold=-50)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/stub_prefix.h>")
  set(KV_ZLIB kvinflate)
  kv_win_library(kvwin_lto ${KV_LTO_FLAGS})

  add_subdirectory(src)
  # The extraction's floor inflates with the stub's zlib build.
  add_subdirectory(bench)
  return()
endif()

# Machine code for the tests and tools.
kv_win_library(kvwin)

add_subdirectory(src)
add_subdirectory(tools)
add_subdirectory(sample)
add_subdirectory(bench)

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(tests/win)
