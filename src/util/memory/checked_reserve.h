#pragma once
// Room in a string for a count that comes from outside: a package's block,
// an inflated entry, a file's or a resource's length. The string's own
// allocation ends the program when the memory is not there; asking here
// first turns such a size into a failure its caller reports.
#include <cstddef>
#include <cstdlib>
#include <string>

namespace kv {

// Gives `text` room for `size` characters, so that it then grows to that
// size without allocating again. The memory is first tried with an
// allocation that reports failure and given back at once; the string
// takes it right after, on the same thread. The try asks for as much as
// the string will: twice its room when it grows by less, and the closing
// zero. False, with the string as it was, when the memory is not there.
template <class Char>
[[nodiscard]] bool ReserveChecked(std::basic_string<Char>& text, size_t size) {
    const size_t room = text.capacity();
    if (size <= room) return true;
    const size_t largest = text.max_size();
    if (size > largest) return false;
    const size_t doubled = room > largest / 2 ? largest : room * 2;
    void* const probe = std::malloc(((size > doubled ? size : doubled) + 1) * sizeof(Char));
    if (probe == nullptr) return false;
    std::free(probe);
    text.reserve(size);
    return true;
}

}  // namespace kv
