// kvcertinstall FILE: adds the certificate in FILE (DER, or PEM with its
// "-----BEGIN" header) to the current user's trusted root store. A
// certificate already there is kept. Exit code 0 when it is in the store,
// 1 when the file cannot be read or decoded, 2 when the store refuses it.
#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "util/win/owners_win.h"

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

std::string ErrorText(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")\r\n";
}

bool ReadAll(const char* path, std::vector<BYTE>& bytes) {
    const kv::FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size == 0 || size > 1024 * 1024) return false;
    bytes.resize(size);
    DWORD got = 0;
    return ReadFile(file.get(), bytes.data(), size, &got, nullptr) && got == size;
}

// The DER bytes of the first certificate of a PEM text; DER is kept as is.
bool ToDer(const std::vector<BYTE>& bytes, std::vector<BYTE>& der) {
    static const char kPem[] = "-----BEGIN";
    const std::string text(bytes.begin(), bytes.end());
    if (text.find(kPem) == std::string::npos) {
        der = bytes;
        return true;
    }
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr)) {
        return false;
    }
    der.resize(size);
    return CryptStringToBinaryA(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                nullptr, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        Write("usage: kvcertinstall CERTIFICATE-FILE (DER or PEM)\r\n");
        return 1;
    }
    std::vector<BYTE> bytes;
    std::vector<BYTE> der;
    if (!ReadAll(argv[1], bytes)) {
        Write(ErrorText("cannot read the certificate file"));
        return 1;
    }
    if (!ToDer(bytes, der) || der.empty()) {
        Write(ErrorText("not a certificate in PEM or DER form"));
        return 1;
    }
    if (!CertAddEncodedCertificateToSystemStoreA("ROOT", der.data(), DWORD(der.size()))) {
        Write(ErrorText("the root store refused the certificate"));
        return 2;
    }
    return 0;
}
