// Parts of the C++ runtime that the stub replaces with smaller ones of its
// own. Linked into the stub alone: the tests and tools keep the library's.
//
// The stub is built without exceptions. Sizes that come from outside are
// checked before they are allocated, and a failure there is a result its
// caller reports; what the library would still throw (no memory for a
// small string, a position past a string's end) is a fault the stub cannot
// go on from. It ends the process here: one trace line saying what
// happened, then the exit code of a setup that could not run. No box: the
// fault may have come from inside an allocation.
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

#include "setup/exit_code.h"
#include "util/trace/trace_channel.h"

namespace {

// The line, formatted without allocating: memory may be what ran out.
class FaultLine {
public:
    explicit FaultLine(const char* text) {
        Append("FATAL --- ");
        Append(text != nullptr ? text : "");
    }

    std::string_view View() const { return std::string_view(text_, length_); }

    // The library's own formats: "%s", "%zu" and "%%" only.
    void Format(const char* format, va_list args) {
        for (const char* p = format; *p != '\0'; ++p) {
            if (p[0] == '%' && p[1] == 's') {
                Append(va_arg(args, const char*));
                ++p;
            } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
                AppendNumber(va_arg(args, size_t));
                p += 2;
            } else if (p[0] == '%' && p[1] == '%') {
                AppendChar('%');
                ++p;
            } else {
                AppendChar(*p);
            }
        }
    }

private:
    void AppendChar(char c) {
        if (length_ < sizeof text_) text_[length_++] = c;
    }
    void Append(const char* s) {
        while (*s != '\0') AppendChar(*s++);
    }
    void AppendNumber(size_t n) {
        char digits[24];
        size_t count = 0;
        do {
            digits[count++] = char('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) AppendChar(digits[--count]);
    }

    char text_[512] = {};
    size_t length_ = 0;
};

// The one way out for a runtime fault. Writing the line may need memory
// itself; a fault while it is written ends the process without one.
[[noreturn]] void EndOnFault(const FaultLine& line) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        kv::TraceLine(line.View());
    }
    ExitProcess(kv::kExitSetupFailed);
}

[[noreturn]] void EndOnFault(const char* text) { EndOnFault(FaultLine(text)); }

}  // namespace

// The library's allocation throws when memory runs out.
void* operator new(size_t size) {
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    EndOnFault("out of memory");
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace __gnu_cxx {

// The library's default terminate handler prints the type of the exception
// through its demangler to stderr, which a GUI program does not have, and
// brings the demangler in.
void __verbose_terminate_handler() { EndOnFault("terminate"); }

}  // namespace __gnu_cxx

// The library's throw helpers, which its templates call for a bad
// position or length and for memory that ran out.
namespace std {

void __throw_bad_alloc() { EndOnFault("out of memory"); }
void __throw_bad_array_new_length() { EndOnFault("out of memory"); }
void __throw_bad_cast() { EndOnFault("bad cast"); }
void __throw_bad_typeid() { EndOnFault("bad typeid"); }
void __throw_bad_exception() { EndOnFault("bad exception"); }
void __throw_bad_function_call() { EndOnFault("bad function call"); }

void __throw_logic_error(const char* s) { EndOnFault(s); }
void __throw_domain_error(const char* s) { EndOnFault(s); }
void __throw_invalid_argument(const char* s) { EndOnFault(s); }
void __throw_length_error(const char* s) { EndOnFault(s); }
void __throw_out_of_range(const char* s) { EndOnFault(s); }
void __throw_runtime_error(const char* s) { EndOnFault(s); }
void __throw_range_error(const char* s) { EndOnFault(s); }
void __throw_overflow_error(const char* s) { EndOnFault(s); }
void __throw_underflow_error(const char* s) { EndOnFault(s); }

void __throw_out_of_range_fmt(const char* format, ...) {
    FaultLine line("");
    va_list args;
    va_start(args, format);
    line.Format(format, args);
    va_end(args);
    EndOnFault(line);
}

}  // namespace std
