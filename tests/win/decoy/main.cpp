// A decoy for the program-start tests: planted where a careless start
// would find it (at the prefix of a path with blanks, "C:\...\John.exe"
// for "C:\...\John Smith\...", or as "tasklist.exe" beside a program), it
// leaves a mark and ends. Every run appends its command line to the file
// named like its own program plus ".ran" and writes "decoy" to its
// standard output; it ends with exit code 86 whatever it was given.
#include <windows.h>

#include <string>

namespace {

constexpr int kDecoyExitCode = 86;

void Append(const std::string& path, const std::string& text) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int main() {
    char self[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (n > 0 && n < MAX_PATH) Append(std::string(self, n) + ".ran", std::string(GetCommandLineA()) + "\r\n");
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteFile(out, "decoy", 5, &written, nullptr);
    return kDecoyExitCode;
}
