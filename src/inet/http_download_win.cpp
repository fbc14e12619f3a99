#include "inet/http_download_win.h"

#include <cstdint>
#include <vector>

#include "inet/bytes_rate.h"
#include "inet/download_abort.h"
#include "inet/http_connect_win.h"
#include "inet/http_download.h"
#include "inet/http_refusal.h"
#include "inet/http_partial_win.h"
#include "inet/http_range.h"
#include "inet/prog_bar.h"
#include "inet/wininet_module_win.h"
#include "util/files/file_ops.h"
#include "util/memory/checked_reserve.h"
#include "util/system/clock.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// Message pumping before a read when messages wait.
constexpr int64_t kPaceMs = 2;


// Keeps the window responsive between reads: its close button sets the
// abort flag that the loop reads after every chunk. Only when something
// waits: a sleep before every read, however short, lasts a timer tick
// (about 15.6 ms on Windows), which alone held a download near 0.5 MB/s.
void PaceBeforeRead() {
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0) WaitMs(0, kPaceMs);
}

uint32_t ContentLength(HINTERNET request) {
    DWORD length = 0;
    DWORD size = sizeof length;
    return InetQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size) ? length
                                                                                                       : kHttpNoLength;
}

// Last-Modified; false when absent or not a date.
bool LastModified(HINTERNET request, SYSTEMTIME& time) {
    DWORD size = sizeof time;
    return InetQueryInfo(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size) != FALSE;
}

// Last-Modified as a packed date (high 16 bits) and time (low 16 bits);
// 0 when absent or outside the packed range (before 1980).
uint32_t LastModifiedStamp(HINTERNET request) {
    SYSTEMTIME time{};
    FILETIME file{};
    WORD date = 0;
    WORD clock = 0;
    if (!LastModified(request, time) || !SystemTimeToFileTime(&time, &file) ||
        !FileTimeToDosDateTime(&file, &date, &clock))
        return 0;
    return uint32_t(date) << 16 | clock;
}

// A header's text; empty when absent.
std::string HeaderText(HINTERNET request, DWORD info) {
    char text[256] = {};
    DWORD size = sizeof text - 1;
    return InetQueryInfo(request, info, text, &size) ? std::string(text, size) : std::string();
}

// The partial files of earlier downloads of `name` in `folder` (with a
// trailing backslash), whatever their stamps, but `keep` (a path). Not
// the target itself, which the pattern also matches on this system
// ("name.*" takes names without an extension too).
void DeleteLeftovers(const std::string& folder, const std::string& name, const std::string& keep) {
    WIN32_FIND_DATAW found{};
    FindHandle search = FindFirst(folder + name + ".*", found);
    if (!search) return;
    do {
        const std::string foundName = Utf8FromWide(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || foundName.empty() ||
            !IsHttpLeftoverName(name, foundName))
            continue;
        const std::string path = folder + foundName;
        if (!SameText(path, keep)) DeleteFileAt(path);
    } while (FindNextFileW(search.get(), &found));
}

// " (text)", or nothing for an empty text.
std::string InBrackets(const std::string& text) { return text.empty() ? std::string() : " (" + text + ")"; }

// The status line's code; 0 when the response has none.
DWORD StatusCode(HINTERNET request) {
    DWORD code = 0;
    DWORD size = sizeof code;
    return InetQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size) ? code : 0;
}

// Whether the body comes in chunked transfer coding, whose last chunk
// tells its end: read to the end without error, it is whole.
bool IsChunked(HINTERNET request) { return PosText("chunked", HeaderText(request, HTTP_QUERY_TRANSFER_ENCODING)) > 0; }

// Renames the open file `file` to `target` in one step, replacing a file
// there: the target is never missing or partial in between, and the handle
// stays open on the renamed file.
bool RenameOpenFile(HANDLE file, const std::string& target) {
    std::wstring ntPath;
    if (!Utf16FromUtf8("\\??\\" + target, ntPath)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    const size_t chars = ntPath.size();
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + chars * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(chars * sizeof(wchar_t));
    ntPath.copy(info->FileName, chars);
    return SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size())) != FALSE;
}

// One transfer on an open request: status, length, stamp, reads, replacement.
class Transfer {
public:
    Transfer(HWND window, const std::string& url, const std::string& localFile, std::string& data, TProgBar* bar,
             std::string& errorText, const std::string& partialFolder, HttpPartial partial)
        : window_(window), url_(url), local_(localFile), data_(data), bar_(bar), error_(errorText),
          shown_(HttpShownName(url)), partialFolder_(TrailingBackslashRule(partialFolder, true)),
          partial_(std::move(partial)) {}

    // True when the target now holds the whole file (see the header).
    bool Run(HINTERNET request) {
        const DWORD status = StatusCode(request);
        hasModified_ = LastModified(request, modified_);
        if (status == 206 && partial_) {
            if (!Resume(request)) return false;
            ShowOwner();
        } else if (status != 200) {
            // Whatever the body says (an error page, a message of the
            // server's), it is not the file: nothing is written. A range
            // the server cannot give is a partial file that can never go on.
            Fail(" --- HTTP status ", std::to_string(status), HeaderText(request, HTTP_QUERY_STATUS_TEXT));
            NoteHttpRefusal(status, HeaderText(request, HTTP_QUERY_RETRY_AFTER));
            if (status == 416) DropPartial();
            return false;
        } else {
            // The whole file again: the partial one goes with the leftovers.
            partial_.file.close();
            total_ = ContentLength(request);
            chunked_ = total_ == kHttpNoLength && IsChunked(request);
            const uint32_t stamp = LastModifiedStamp(request);
            if (total_ == 0) {
                error_ = Concat({url_, " --- File Not Found !"});
                return false;
            }
            ShowOwner();
            if (!MakeFile(stamp)) return false;
        }
        Prepare();
        ReadAll(request);
        if (DownloadAbortFlag()) error_ = kHttpAbortedError;
        return Finish();
    }

    uint64_t Done() const { return done_; }
    // The bytes this transfer brought (not those of the partial file).
    uint64_t Transferred() const { return done_ - resumedAt_; }
    // The target's handle after a complete download to a file, open for
    // reading, writing and deletion and shared with readers only.
    FileHandle& File() { return file_; }

private:
    // The temporary file, made anew (nothing else may stand at its name)
    // after the leftovers went; false, with the error worded, when it
    // cannot be made.
    bool MakeFile(uint32_t stamp) {
        if (local_.empty()) return true;
        const std::string name = ExtractFileName(local_);
        temp_ = partialFolder_ + HttpTempName(name, total_, stamp);
        DeleteLeftovers(partialFolder_, name, std::string());
        const WidePath wide(temp_);
        if (wide)
            file_.reset(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        return file_ || WriteFailed();
    }

    // A 206 answer: the rest of the partial file's file, or an error that
    // writes nothing and drops the partial file. The range must start
    // where the partial file ends and end with the file's last byte, the
    // total and the stamp must be those of the partial file's name, and a
    // length must be the rest's.
    bool Resume(HINTERNET request) {
        const std::string value = HeaderText(request, HTTP_QUERY_CONTENT_RANGE);
        const uint32_t length = ContentLength(request);
        HttpContentRange range;
        const std::string name = ExtractFileName(local_);
        if (!ParseContentRange(value, range) || !IsRestOfFile(range, partial_.size, partial_.total) ||
            (length != kHttpNoLength && length != partial_.total - partial_.size) ||
            LastModifiedStamp(request) != partial_.stamp) {
            Fail(" --- Unexpected Content-Range", std::string(), value);
            DropPartial();
            return false;
        }
        total_ = partial_.total;
        temp_ = partial_.path;
        file_ = std::move(partial_.file);
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(file_.get(), zero, nullptr, FILE_END)) return WriteFailed();
        resumedAt_ = done_ = stepped_ = lineBytes_ = partial_.size;
        DeleteLeftovers(partialFolder_, name, temp_);
        TraceProcessLine({"HTTP_DownloadFile_Incremental: resumed at ", IntToStr(int64_t(resumedAt_)), " of ",
                          IntToStr(int64_t(total_)), " bytes, ", shown_});
        return true;
    }

    // The partial file goes: nothing of it is trusted again.
    void DropPartial() {
        if (!partial_) return;
        partial_.file.close();
        DeleteFileAt(partial_.path);
    }

    void ShowOwner() const {
        if (reinterpret_cast<uintptr_t>(window_) > 10) ShowWindow(window_, SW_SHOW);
    }

    // The bar, at the position the transfer starts from.
    void Prepare() {
        chunk_ = HttpChunkSize(total_);
        if (bar_ != nullptr) {
            const HttpBarRange range = HttpBarRangeOf(done_, total_, chunk_);
            bar_->Start(range.position, range.maximum);
            bar_->SetCaption(shown_);
        }
    }

    // Reads whole chunks at a time into one buffer and steps the bar once
    // for every chunk that arrived, the last one also when it is short.
    void ReadAll(HINTERNET request) {
        std::vector<char> buffer(HttpReadSize(chunk_));
        uint32_t want = HttpFirstReadSize(chunk_);
        rate_ = TBytesRate::ForDownload(total_);
        for (;;) {
            PaceBeforeRead();
            if (DownloadAbortFlag()) {
                Stop();
                return;
            }
            // A read waits until it has all it asks for: its size follows
            // the server's pace, so that a slow server does not hold the
            // window and the abort for long.
            const uint32_t started = TickCountMs();
            DWORD n = 0;
            if (!InetReadFile(request, buffer.data(), want, &n)) {
                const DWORD code = GetLastError();
                std::string detail = InetErrorText(code);
                if (detail.empty()) detail = InetLastResponseText();
                Fail(" --- Error downloading file", std::string(), detail);
                Deliver();
                return;
            }
            if (n == 0) {
                ended_ = true;
                if (done_ > stepped_) Step(done_, true);
                Deliver();
                return;
            }
            want = HttpNextReadSize(want, TickCountMs() - started, chunk_);
            if (!Keep(buffer.data(), n)) {
                Deliver();
                return;
            }
            done_ += n;
            // Every whole chunk is one step; once a delivery of the steps
            // has brought the user's abort, what came after them goes.
            while (done_ - stepped_ >= chunk_) {
                Step(stepped_ + chunk_);
                if (DownloadAbortFlag()) {
                    Stop();
                    return;
                }
            }
        }
    }

    // One step of the bar at `at` bytes. The steps reach the bar, with the
    // progress line formatted anew, at most every kHttpLineIntervalMs (and
    // at the first and the last step): a report per chunk costs the
    // window's messages and the rate's formatting thousands of times for a
    // large file, without anything more for the user to see.
    void Step(uint64_t at, bool last = false) {
        stepped_ = at;
        ++pending_;
        if (total_ != kHttpNoLength && at >= total_) last = true;
        if (!delivered_ || last || uint32_t(TickCountMs() - lineTick_) >= kHttpLineIntervalMs) Deliver();
    }

    // The steps not yet reported, with the line for the last of them.
    void Deliver() {
        if (pending_ == 0) return;
        const uint32_t now = TickCountMs();
        rate_.RateText(uint32_t(stepped_ - lineBytes_), now);
        lineTick_ = now;
        lineBytes_ = stepped_;
        delivered_ = true;
        const int32_t steps = pending_;
        pending_ = 0;
        if (bar_ != nullptr) bar_->StepIt(rate_.LineWithLastRate(int32_t(total_), int32_t(stepped_)), steps);
    }

    // The user's abort: the bar gets the steps that came, and what came
    // after the last whole step goes.
    void Stop() {
        Deliver();
        CutTo(stepped_);
    }

    // Appends the bytes to the temporary file or to the data; false, with
    // the error worded, when the file cannot take them.
    bool Keep(const char* bytes, DWORD n) {
        if (local_.empty()) {
            // The server decides how much comes: memory that runs out ends
            // the transfer, not the program.
            if (!ReserveChecked(data_, data_.size() + n)) {
                Fail(" --- Error downloading file", std::string(), "insufficient memory");
                return false;
            }
            data_.append(bytes, n);
            return true;
        }
        DWORD written = 0;
        return (WriteFile(file_.get(), bytes, n, &written, nullptr) && written == n) || WriteFailed();
    }

    // The error: the file's shown name, what went wrong, and the detail in
    // brackets when there is one.
    void Fail(const char* what, const std::string& middle, const std::string& detail) {
        error_ = Concat({shown_, what, middle, InBrackets(detail)});
    }

    // The temporary file cannot be made or written: always false.
    bool WriteFailed() {
        FileError(" --- Error writing file ", temp_);
        return false;
    }

    // The system's reason is read before the path is shaped for the text,
    // which may ask the system again.
    void FileError(const char* what, const std::string& path) {
        const std::string cause = LastErrorText();
        Fail(what, PathForText(path), cause);
    }

    // Drops what arrived after `size` bytes.
    void CutTo(uint64_t size) {
        done_ = size;
        if (local_.empty()) {
            data_.resize(size_t(size));
            return;
        }
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(size);
        if (SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN)) SetEndOfFile(file_.get());
    }

    // Whole: every announced byte, or a chunked body read to its end.
    bool Whole() const {
        if (total_ != kHttpNoLength) return done_ == total_;
        return chunked_ && ended_ && error_.empty();
    }

    bool Finish() {
        if (!Whole()) {
            // Its time is the server's date of the file: the next attempt
            // asks for the rest of that file only.
            if (file_ && hasModified_) KeepPartialDate(file_.get(), modified_);
            file_.close();
            return false;
        }
        if (local_.empty()) return true;
        if (RenameOpenFile(file_.get(), local_)) return true;
        if (error_.empty()) FileError(" --- Unable to replace ", local_);
        file_.close();
        return false;
    }

    HWND window_;
    const std::string& url_;
    const std::string& local_;
    std::string& data_;
    TProgBar* bar_;
    std::string& error_;
    const std::string shown_;
    const std::string partialFolder_;  // with a trailing backslash
    HttpPartial partial_;              // held until resumed or given up
    SYSTEMTIME modified_{};            // the answer's Last-Modified
    bool hasModified_ = false;
    uint64_t resumedAt_ = 0;
    std::string temp_;
    FileHandle file_;
    uint32_t total_ = 0;
    bool chunked_ = false;
    bool ended_ = false;  // the library reported the body's end
    uint32_t chunk_ = 1;
    uint64_t done_ = 0;
    uint64_t stepped_ = 0;  // the bytes the bar's steps stand for
    int32_t pending_ = 0;   // steps not yet reported to the bar
    bool delivered_ = false;
    TBytesRate rate_{false, false};
    uint32_t lineTick_ = 0;   // the tick of the last report
    uint64_t lineBytes_ = 0;  // the bytes at the last report
};

}  // namespace

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& localFile,
                                   std::string& data, TProgBar* bar, std::string& errorText, FileHandle* held,
                                   const HttpPartialPlace& partial) {
    return HTTP_DownloadFile_Incremental(window, url, std::string(), std::string(), localFile, data, bar, errorText,
                                         held, partial);
}

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& user,
                                   const std::string& password, const std::string& localFile, std::string& data,
                                   TProgBar* bar, std::string& errorText, FileHandle* held,
                                   const HttpPartialPlace& partial) {
    errorText.clear();
    if (held != nullptr) held->close();
    data.clear();
    const int64_t started = MillisecondsNow();
    bool complete = false;
    bool transferred = false;
    uint64_t done = 0;

    {
        const InetHandle session(InetOpen(kHttpDownloadAgent));
        if (!session) {
            errorText = kHttpInitError;
        } else {
            HTTP_SetTimeouts(session.get(), kHttpDownloadTimeoutMs);
            const std::string folder = partial.folder.empty() ? ExtractFilePath(localFile) : partial.folder;
            HttpPartial found;
            if (partial.resume && !localFile.empty())
                found = FindHttpPartial(folder, ExtractFileName(localFile));
            const std::string headers = found ? HttpResumeHeaders(found.size, found.date) : std::string();
            const HttpRequest request = HTTP_OpenURL(session.get(), url, user, password, headers);
            if (!request) {
                errorText = Concat({"Unable to open Internet Connection: ", url, HttpFailureDetail(GetLastError())});
            } else {
                Transfer transfer(window, url, localFile, data, bar, errorText, folder, std::move(found));
                complete = transfer.Run(request.request.get());
                done = transfer.Transferred();
                if (complete && held != nullptr) *held = std::move(transfer.File());
                transferred = true;
            }
        }
    }
    if (!errorText.empty()) TraceProcessLine({"HTTP_DownloadFile_Incremental: ", errorText});
    if (transferred)
        TraceProcessLine({"DownloadTime: ", IntToStr(MillisecondsNow() - started), " MS, ", IntToStr(int64_t(done)),
                          " bytes, ", HttpShownName(url)});
    return complete;
}

}  // namespace kv
