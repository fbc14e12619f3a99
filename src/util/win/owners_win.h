#pragma once
// Owners of the system's resources: one template, UniqueResource, and a
// traits type per kind that says what "none" is and how the resource is
// released. Every owner is move-only and releases its resource on
// destruction, keeping the system's last error there, so that a failure
// can still be worded after the resources opened before it are gone.
// close() releases at once and says whether that worked (the release's own
// last error stays on failure). The scopes at the end (a device context of
// a window, an object selected into one, a paint) pair a call with its
// undo for one block.
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "util/win/wide_path_win.h"

namespace kv {

template <class Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;

    UniqueResource() = default;
    explicit UniqueResource(Type value) : value_(value) {}
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& o) noexcept : value_(o.release()) {}
    UniqueResource& operator=(UniqueResource&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    ~UniqueResource() {
        if (!valid()) return;
        const DWORD error = GetLastError();
        close();
        SetLastError(error);
    }

    Type get() const { return value_; }
    bool valid() const { return Traits::Valid(value_); }
    explicit operator bool() const { return valid(); }
    bool close() {
        const Type value = release();
        return !Traits::Valid(value) || Traits::Close(value);
    }
    // Hands the resource on without releasing it.
    Type release() { return std::exchange(value_, Traits::None()); }
    void reset(Type value) {
        close();
        value_ = value;
    }
    // For the calls that hand out a new resource through a pointer.
    Type* out() {
        close();
        return &value_;
    }

private:
    Type value_ = Traits::None();
};

// ---- Kinds -------------------------------------------------------------------

// What "none" is: null ...
template <typename T>
struct NullIsNone {
    using Type = T;
    static Type None() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
};
// ... or INVALID_HANDLE_VALUE, with null counting as none too.
struct InvalidIsNone {
    using Type = HANDLE;
    static Type None() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

// Processes, threads, events, mutexes.
struct KernelHandleTraits : NullIsNone<HANDLE> {
    static bool Close(Type h) { return CloseHandle(h) != 0; }
};
// Files and pipe ends opened with CreateFile, tool-help snapshots.
struct FileHandleTraits : InvalidIsNone {
    static bool Close(Type h) { return CloseHandle(h) != 0; }
};
// A directory search of FindFirstFile.
struct FindHandleTraits : InvalidIsNone {
    static bool Close(Type h) { return FindClose(h) != 0; }
};
// A created GDI object; T is its typed handle (HFONT, HBRUSH, ...).
template <typename T>
struct GdiObjectTraits : NullIsNone<T> {
    static bool Close(T h) { return DeleteObject(h) != 0; }
};
// A module loaded with LoadLibrary.
struct ModuleTraits : NullIsNone<HMODULE> {
    static bool Close(Type h) { return FreeLibrary(h) != 0; }
};
// An open registry key. The predefined root keys (which opening an empty
// sub-key of a root hands back) are never closed.
struct RegKeyTraits : NullIsNone<HKEY> {
    static bool Close(Type h) {
        const auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
        return (v >= 0x80000000u && v <= 0x800000FFu) || RegCloseKey(h) == ERROR_SUCCESS;
    }
};
// Memory the system allocated for us with LocalAlloc (security
// descriptors made from text).
struct LocalMemoryTraits : NullIsNone<void*> {
    static bool Close(Type p) { return LocalFree(p) == nullptr; }
};
// A global atom. One someone else has already deleted must be released,
// not deleted again: its number may belong to another atom by then.
struct GlobalAtomTraits {
    using Type = ATOM;
    static Type None() { return 0; }
    static bool Valid(Type atom) { return atom != 0; }
    static bool Close(Type atom) {
        SetLastError(ERROR_SUCCESS);
        GlobalDeleteAtom(atom);
        return GetLastError() == ERROR_SUCCESS;
    }
};

// The kinds below are released through libraries loaded at run time;
// their Close lives beside the loader (inet/wininet_module_win.cpp,
// util/crypto/cng_win.cpp).

// An Internet handle (session, connection or request).
struct InetHandleTraits : NullIsNone<void*> {
    static bool Close(Type h);
};
// A CNG algorithm provider, key or hash. A handle exists only when the
// library's table was resolved.
struct CngAlgorithmTraits : NullIsNone<void*> {
    static bool Close(Type h);
};
struct CngKeyTraits : NullIsNone<void*> {
    static bool Close(Type h);
};
struct CngHashTraits : NullIsNone<void*> {
    static bool Close(Type h);
};

using KernelHandle = UniqueResource<KernelHandleTraits>;
using FileHandle = UniqueResource<FileHandleTraits>;
using FindHandle = UniqueResource<FindHandleTraits>;
template <typename T>
using GdiObject = UniqueResource<GdiObjectTraits<T>>;
using FontHandle = GdiObject<HFONT>;
using BrushHandle = GdiObject<HBRUSH>;
using PenHandle = GdiObject<HPEN>;
using ModuleHandle = UniqueResource<ModuleTraits>;
using RegKey = UniqueResource<RegKeyTraits>;
using GlobalAtom = UniqueResource<GlobalAtomTraits>;
using LocalMemory = UniqueResource<LocalMemoryTraits>;
using InetHandle = UniqueResource<InetHandleTraits>;
using CngAlgorithm = UniqueResource<CngAlgorithmTraits>;
using CngKey = UniqueResource<CngKeyTraits>;
using CngHash = UniqueResource<CngHashTraits>;

// Starts a search for the pattern (a UTF-8 path); the first entry goes to
// `data` (its name through Utf8FromWide).
inline FindHandle FindFirst(const std::string& pattern, WIN32_FIND_DATAW& data) {
    const WidePath wide(pattern);
    return wide ? FindHandle(FindFirstFileW(wide.c_str(), &data)) : FindHandle();
}

// Opens `subKey` of `parent` into `key` (an empty sub-key opens a new
// handle to the parent itself); the system's code, ERROR_SUCCESS on
// success.
inline LONG OpenRegKey(RegKey& key, HKEY parent, const char* subKey, REGSAM access) {
    return RegOpenKeyExA(parent, subKey, 0, access, key.out());
}

// Adds the name to the global atom table (one more reference).
inline GlobalAtom AddGlobalAtom(const std::string& name) { return GlobalAtom(GlobalAddAtomA(name.c_str())); }

// ---- Scopes ------------------------------------------------------------------

// The device context of a window (of the whole screen when null), from
// GetDC to ReleaseDC.
class ScreenDC {
public:
    explicit ScreenDC(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    ~ScreenDC() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a device context for one scope and puts the
// previous object back at its end (a DC must not be released or a
// selected object deleted while it is still selected).
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// BeginPaint on construction, EndPaint on destruction (WM_PAINT only).
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window_, &ps_); }

    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

}  // namespace kv
