// Parts of the C++ runtime that the stub replaces with smaller ones of its
// own. Linked into the stub alone: the tests and tools keep the library's.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

// The library's default terminate handler prints the type of the exception
// through its demangler to stderr, which a GUI program does not have, and
// brings the demangler in (a sixth of the stub). Ending the same way
// without the message: abort.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
