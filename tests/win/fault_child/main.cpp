// A program with the stub's own replacement of the C++ runtime's fault
// paths (src/stub/cxx_runtime_win.cpp) linked in, which makes the fault its
// command line names:
//   position  a string position past the string's end
//   length    a string longer than the library allows
//   memory    an allocation the memory cannot meet
// Each is to end the process with the setup's failure code after one trace
// line; an exit code of 0 says the fault let the program go on.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// Sizes the compiler cannot see through, so that each fault happens when
// the program runs.
volatile size_t g_position = 5;
volatile size_t g_huge = size_t(-1) / 2;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    std::string text("abc");
    if (std::strcmp(arguments, "position") == 0) {
        text = text.substr(g_position);
    } else if (std::strcmp(arguments, "length") == 0) {
        text.reserve(text.max_size() + (g_position - 4));
    } else if (std::strcmp(arguments, "memory") == 0) {
        void* block = ::operator new(g_huge);
        text = block != nullptr ? "allocated" : "null";
        ::operator delete(block);
    }
    return text.empty() ? 2 : 0;
}
