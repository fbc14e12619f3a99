# Win32 tree: the stub, the Windows tools and the tests that run under Wine.
set(KV_PEFIX "" CACHE FILEPATH "native post-link tool that moves the PE header to offset 256")

set(KV_SIZE_FLAGS -Os -ffunction-sections -fdata-sections)
set(KV_LINK_FLAGS -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)

# The stub is optimised at link time: only what it calls is kept, across
# all our files. One partition, because GCC 12 stops with an internal error
# (binds_to_current_def_p) when it splits this program into several.
set(KV_LTO_FLAGS -flto)
set(KV_LTO_LINK_FLAGS -flto -flto-partition=one)

function(kv_win_library name)
  add_library(${name} STATIC ${KV_PORTABLE_SOURCES} ${KV_WIN_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KV_WARNINGS} ${KV_SIZE_FLAGS} ${ARGN})
  target_compile_definitions(${name} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_libraries(${name} PUBLIC ZLIB::ZLIB user32 gdi32 advapi32 shell32)
  target_link_options(${name} PUBLIC ${KV_LINK_FLAGS})
endfunction()

# Machine code for the tests and tools; the same sources again as
# link-time code for the stub alone, so that nothing else pays for the
# optimiser at every link.
kv_win_library(kvwin)
kv_win_library(kvwin_lto ${KV_LTO_FLAGS})

# In the stub, exception handling only where an exception is thrown, caught
# or passes on: in a source that says try, catch or throw, or names one of
# our exceptions (a file that lets one pass names it in a comment). The
# rest is built without the cleanup code that runs while an exception
# passes; its unwind tables stay, so that an exception nobody expects
# (no memory left) still reaches the catch of its boundary. Sources are
# read at every configure, and ./run build configures every time.
set_target_properties(kvwin_lto PROPERTIES KV_SCOPED_EXCEPTIONS ON)
foreach(source ${KV_PORTABLE_SOURCES} ${KV_WIN_SOURCES})
  file(STRINGS ${source} uses REGEX "(^|[^A-Za-z0-9_])(try|catch|throw)([^A-Za-z0-9_]|$)|(Decompression|Text)Error")
  if(NOT uses)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS
      "$<$<BOOL:$<TARGET_PROPERTY:KV_SCOPED_EXCEPTIONS>>:-fno-exceptions>")
  endif()
endforeach()

add_subdirectory(src)
add_subdirectory(tools)

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(tests/win)
