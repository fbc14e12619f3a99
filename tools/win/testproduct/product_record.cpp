/*
 * Formats the test product's record: each event line with this process's id, a local time stamp,
 * and the program's own file version read from its version resource.
 */
#include "product_record.h"

#include <windows.h>

#include <cstdio>

namespace kv::testproduct {

std::string RecordLine(const std::string& event, const Fields& fields) {
    std::string line = event + "|pid=" + std::to_string(GetCurrentProcessId());
    // Fields are written unchanged and in the order given.
    for (const auto& field : fields) line += "|" + field.first + "=" + field.second;
    return line + "\r\n";
}

std::string LocalTimeText() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char text[32];
    // The 32-byte buffer holds the 23 characters of "YYYY-MM-DD hh:mm:ss.mmm" and the terminating
    // zero.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

std::string OwnVersion() {
    wchar_t path[32768];
    const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
    // A result of 32768 or more means the path was cut short, so no version is read from a wrong
    // file.
    if (n == 0 || n >= 32768) return std::string();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return std::string();
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return std::string();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The query "\\" asks for the root block, which holds the VS_FIXEDFILEINFO.
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
           "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace kv::testproduct
