// Where the system starts the stub, in place of the C runtime's start-up.
//
// That start-up prepares what the stub does not use: argv and the
// environment, thread-local data, handlers for signals and math errors. It
// cost 5 KB and two file sections. The stub needs four things of it, done
// here in its order: data imported from DLLs relocated (the linker lists
// none today, but the list is honoured if one appears), the x87 unit set as
// the runtime sets it, the C runtime told that this is a GUI program, and
// the static constructors run. WinMain reads the command line from the
// system and ends the process.
#include <windows.h>

#include <cstdlib>

extern "C" {
void _pei386_runtime_relocator();  // mingw's: data imported from DLLs
void _fpreset();                  // mingw's: the x87 unit to 64-bit precision
void __set_app_type(int type);    // msvcrt's: where its own errors go
void __main();                    // libgcc's hook: static constructors

// As the runtime's start-up gives it (the library has no atexit of its
// own): functions for the end of the program, in msvcrt's table.
int atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) != nullptr ? 0 : -1;
}
}

extern "C" __attribute__((force_align_arg_pointer, noreturn, used)) void KvStubStart() {
    _pei386_runtime_relocator();
    _fpreset();
    __set_app_type(2);  // a GUI program: the runtime's errors go to a box
    __main();
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT)));
}
