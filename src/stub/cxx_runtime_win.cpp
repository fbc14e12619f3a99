// Parts of the C++ runtime that the stub replaces with smaller ones of its
// own. Linked into the stub alone: the tests and tools keep the library's.
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {

// The library's default terminate handler prints the type of the exception
// through its demangler to stderr, which a GUI program does not have, and
// brings the demangler in (a sixth of the stub). Ending the same way
// without the message: abort.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace {

// What the string and container templates throw for a bad position or
// length. The library throws std::out_of_range, std::length_error, ...:
// their constructors keep the message in a string of the old
// reference-counted layout, which brings a second copy of the whole string
// library, and with it the random device, into the stub. Every catch of
// ours takes std::exception (or anything); the message is the library's.
class LibraryError : public std::exception {
public:
    explicit LibraryError(const char* text) { Append(text != nullptr ? text : ""); }

    const char* what() const noexcept override { return text_; }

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
        if (length_ + 1 < sizeof text_) text_[length_++] = c;
        text_[length_] = '\0';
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

}  // namespace

// The library's throw helpers, defined here so that its own (and the
// exception classes they construct) stay out of the stub. The exceptions
// without a message are the library's own types.
namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }

void __throw_logic_error(const char* s) { throw LibraryError(s); }
void __throw_domain_error(const char* s) { throw LibraryError(s); }
void __throw_invalid_argument(const char* s) { throw LibraryError(s); }
void __throw_length_error(const char* s) { throw LibraryError(s); }
void __throw_out_of_range(const char* s) { throw LibraryError(s); }
void __throw_runtime_error(const char* s) { throw LibraryError(s); }
void __throw_range_error(const char* s) { throw LibraryError(s); }
void __throw_overflow_error(const char* s) { throw LibraryError(s); }
void __throw_underflow_error(const char* s) { throw LibraryError(s); }

void __throw_out_of_range_fmt(const char* format, ...) {
    LibraryError error("");
    va_list args;
    va_start(args, format);
    error.Format(format, args);
    va_end(args);
    throw error;
}

}  // namespace std
