#pragma once
// A decoy program planted where a careless start would find it (see
// tests/win/decoy/main.cpp): at the prefix of a path with blanks
// ("C:\...\John.exe" for "C:\...\John Smith\..."), or under the name of a
// system tool beside a program. Each run leaves a mark beside it.
#include <string>

namespace kv::test {

// <build>\tests\win\decoy\kv_decoy.exe
std::string DecoyProgram();

class Decoy {
public:
    // Copies the decoy program to `path`.
    explicit Decoy(const std::string& path);
    // Removes the copy and its mark.
    ~Decoy();
    Decoy(const Decoy&) = delete;
    Decoy& operator=(const Decoy&) = delete;

    bool Planted() const { return planted_; }
    const std::string& Path() const { return path_; }
    // Whether it has run: its mark exists.
    bool Ran() const;
    // The command lines it ran with, one a line.
    std::string Runs() const;

private:
    std::string path_;
    bool planted_ = false;
};

}  // namespace kv::test
