#include "util/files/exe_version.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "util/memory/checked_reserve.h"
#include "util/system/system_folders.h"
#include "util/text/encoding.h"
#include "util/text/text_utils.h"
#include "util/text/version_text.h"
#include "util/trace/trace_lines.h"
#include "util/win/system_library_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// version.dll is not one of the system's known DLLs: it is loaded from the
// system folder for each read instead of being imported.
class VersionResource {
public:
    // Reads the whole resource of `file` when it has one. What failed, when
    // the version functions are missing or the resource cannot be read,
    // goes to `error`; nothing is present then.
    VersionResource(const std::string& file, std::string& error) : library_(LoadSystemLibrary("version.dll")) {
        if (!library_) {
            error = "version.dll not loaded";
            return;
        }
        auto sizeFn = reinterpret_cast<SizeFn>(Proc("GetFileVersionInfoSizeW"));
        auto infoFn = reinterpret_cast<InfoFn>(Proc("GetFileVersionInfoW"));
        query_ = reinterpret_cast<QueryFn>(Proc("VerQueryValueW"));
        if (!sizeFn || !infoFn || !query_) {
            error = "version functions missing";
            return;
        }
        const WidePath wide(file);
        DWORD handle = 0;
        const DWORD size = wide ? sizeFn(wide.c_str(), &handle) : 0;
        if (size == 0) return;
        const size_t length = size < 16384 ? 16384 : size;
        if (!ReserveChecked(data_, length)) {
            error = "std::bad_alloc";  // the library's text for it
            return;
        }
        data_.resize(length);
        if (!infoFn(wide.c_str(), 0, DWORD(data_.size()), &data_[0])) {
            data_.clear();
            error = "version resource not readable in " + PathForText(file);
        }
    }

    bool Present() const { return !data_.empty(); }

    // The block at `subBlock` and its length; false when absent.
    bool Query(const wchar_t* subBlock, void*& value, UINT& length) const {
        value = nullptr;
        length = 0;
        return Present() && query_(data_.data(), subBlock, &value, &length) && value != nullptr;
    }

private:
    void* Proc(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(library_.get(), name));
    }

    ModuleHandle library_;
    QueryFn query_ = nullptr;
    std::string data_;
};

std::string Shaped(const std::string& text, int width, int count) {
    return (width > 1 || count < 4) ? NormalizeVersion(text, width, count) : text;
}

}  // namespace

std::string GetExeVersion(const std::string& path, int width, int count) {
    const std::string file = path.empty() ? ModuleProgramPath(false) : path;
    std::string error;
    const VersionResource resource(file, error);
    void* value = nullptr;
    UINT length = 0;
    if (error.empty() && !resource.Present()) error = "no version resource in " + PathForText(file);
    if (error.empty() && (!resource.Query(L"\\", value, length) || length < sizeof(VS_FIXEDFILEINFO)))
        error = "no fixed file information";
    if (!error.empty()) {
        TraceException(error, "Utils.GetExeVersion()", std::string());
        return std::string();
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return Shaped(FixedVersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), width, count);
}

std::string GetProductVersion(const std::string& path, int width, int count) {
    const std::string file = path.empty() ? ModuleProgramPath(false) : path;
    std::string result;
    {
        std::string error;
        const VersionResource resource(file, error);
        if (!error.empty()) {
            TraceException(error, "Utils.GetProductVersion()", std::string());
            return std::string();
        }
        void* value = nullptr;
        UINT length = 0;
        if (resource.Query(L"\\VarFileInfo\\Translation", value, length) && length >= 4) {
            const auto* words = static_cast<const WORD*>(value);
            // "\StringFileInfo\" + language and code page in hex + "\ProductVersion".
            std::wstring block = L"\\StringFileInfo\\";
            for (const unsigned word : {unsigned(words[0]), unsigned(words[1])})
                for (int shift = 12; shift >= 0; shift -= 4) block += L"0123456789ABCDEF"[(word >> shift) & 0xF];
            block += L"\\ProductVersion";
            if (resource.Query(block.c_str(), value, length) && length > 0) {
                // A text of the resource: read in the 8-bit form of
                // every other text.
                const wchar_t* text = static_cast<const wchar_t*>(value);
                AnsiFromUtf8(Utf8FromWide(text, int(wcsnlen(text, length))), result);
                result = ReplaceChar(result, ',', '.');
                result = Shaped(result, width, count);
            }
        }
    }
    TraceFields("QueryValue", PathForText(file), "ProductVersion", result);
    return result;
}

}  // namespace kv
