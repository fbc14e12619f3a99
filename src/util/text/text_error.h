#pragma once
// An exception that carries its message as text. The library's
// runtime_error keeps its message in a string of the old reference-counted
// layout, and using it brings a second copy of the whole string library
// into the stub.
#include <exception>
#include <string>
#include <utility>

namespace kv {

class TextError : public std::exception {
public:
    explicit TextError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace kv
