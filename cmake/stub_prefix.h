// Included before every C++ source of the stub's tree (cmake/win32.cmake).
//
// The library's headers declare its string class as instantiated in the
// library (extern templates), and the library's copy of every member then
// comes in whole: the linker keeps each function that an object's unwind
// table covers. -1, the library's own setting for its checked builds,
// lifts that declaration for the string class alone, so the stub compiles
// the members it calls from the same headers and the optimiser keeps only
// those.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
