#include <windows.h>

#include "util/files/ini.h"
#include "util/files/short_path.h"
#include "util/memory/checked_reserve.h"
#include "util/text/encoding.h"
#include "util/text/text_numbers.h"
#include "util/trace/trace_channel.h"
#include "util/win/last_error_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// An 8-bit text (a section, key or value) as the wide calls take it.
WidePath WideText(const std::string& ansi) { return WidePath(Utf8FromAnsi(ansi), WidePath::Form::AsWritten); }

// The value in UTF-8 as the system reads it (an 8-bit file through the
// ANSI code page); false when it is missing or empty.
bool ReadValue(const std::string& file, const std::string& section, const std::string& key, std::string& utf8) {
    if (section.empty() || key.empty()) return false;
    const WidePath path(file);
    if (!path) return false;
    // The value's buffer, the one allocation of its own size here: without
    // it the default stands, and a line says why.
    std::wstring buf;
    if (!ReserveChecked(buf, IniValueBufferSize)) {
        TraceLine("EXCEPTION --- Utils.ReadIniString()  " + LastErrorText());
        return false;
    }
    buf.assign(IniValueBufferSize, L'\0');
    const DWORD n = GetPrivateProfileStringW(WideText(section).c_str(), WideText(key).c_str(), L"", &buf[0],
                                             IniValueBufferSize, path.c_str());
    if (n == 0) return false;
    utf8 = Utf8FromWide(buf.data(), int(n));
    return true;
}

}  // namespace

std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def) {
    std::string utf8, result;
    if (!ReadValue(file, section, key, utf8)) return def;
    AnsiFromUtf8(utf8, result);
    return result;
}

std::string ReadIniPath(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& def) {
    std::string utf8;
    return ReadValue(file, section, key, utf8) ? utf8 : def;
}

int64_t ReadIniInt64(const std::string& file, const std::string& section, const std::string& key, int64_t def) {
    return StrToInt64Def(ReadIniString(file, section, key, IntToStr(def)), def);
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
    if (file.empty() || section.empty() || key.empty()) return false;
    const WidePath path(file);
    return path && WritePrivateProfileStringW(WideText(section).c_str(), WideText(key).c_str(),
                                              WideText(value).c_str(), path.c_str()) != 0;
}

bool WriteIniPath(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& path) {
    std::string ansi;
    if (!AnsiPathOf(path, ansi)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    return WriteIniString(file, section, key, ansi);
}

bool WriteIniInt64(const std::string& file, const std::string& section, const std::string& key, int64_t value) {
    return WriteIniString(file, section, key, IntToStr(value));
}

}  // namespace kv
