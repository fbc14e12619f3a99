#pragma once
// Where a path crosses into the system: every path is UTF-8 inside the
// program and reaches the system's wide ("W") calls as the UTF-16 text
// made here, so that no path ever passes through the ANSI code page
// (which would hand the system '?' for every letter it lacks). Texts the
// system hands back (module and folder paths, found file names) come back
// through Utf8FromWide.
#include <string>

namespace kv {

class WidePath {
public:
    // How the path is handed over.
    enum class Form {
        // A file-system object's path: from 248 units on, a full path
        // ("C:\..." or "\\server\share\...") without "." or ".." parts
        // gets the "\\?\" prefix that lifts the system's MAX_PATH limit.
        Object,
        // Exactly as written (a command line, a path the system only
        // reads and hands back, such as GetFullPathName's).
        AsWritten,
    };

    explicit WidePath(const std::string& utf8, Form form = Form::Object);

    // The wide text; empty when the path is not UTF-8.
    const wchar_t* c_str() const { return text_.c_str(); }
    // For calls that take a null pointer for "none" (an empty path).
    const wchar_t* OrNull() const { return text_.empty() ? nullptr : text_.c_str(); }
    // The writable text, for calls that may change what they are given.
    std::wstring& Text() { return text_; }
    // False when the path was not UTF-8: the thread's last error is then
    // ERROR_NO_UNICODE_TRANSLATION, and the caller calls nothing.
    explicit operator bool() const { return ok_; }

private:
    std::wstring text_;
    bool ok_ = false;
};

// The UTF-8 form of `size` wide units the system handed back (-1: up to
// the terminating zero). Empty when they hold an unpaired surrogate: a
// name no UTF-8 path can carry (the last error then says
// ERROR_NO_UNICODE_TRANSLATION).
std::string Utf8FromWide(const wchar_t* text, int size = -1);

// The OEM code page form of a UTF-8 text, in which the command interpreter
// reads a batch script; true when every letter has one (otherwise each
// letter without one stands as '?', never as a look-alike).
bool OemFromUtf8(const std::string& utf8, std::string& oem);

}  // namespace kv
