#include "inet/http_download_win.h"

#include <cstdint>
#include <vector>

#include "inet/bytes_rate.h"
#include "inet/download_abort.h"
#include "inet/http_connect_win.h"
#include "inet/http_download.h"
#include "inet/http_refusal.h"
#include "inet/prog_bar.h"
#include "inet/wininet_module_win.h"
#include "util/files/file_ops.h"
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

// Last-Modified as a packed date (high 16 bits) and time (low 16 bits);
// 0 when absent or outside the packed range (before 1980).
uint32_t LastModifiedStamp(HINTERNET request) {
    SYSTEMTIME time{};
    DWORD size = sizeof time;
    FILETIME file{};
    WORD date = 0;
    WORD clock = 0;
    if (!InetQueryInfo(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size) ||
        !SystemTimeToFileTime(&time, &file) || !FileTimeToDosDateTime(&file, &date, &clock))
        return 0;
    return uint32_t(date) << 16 | clock;
}

// The partial files of earlier downloads to the same target, whatever
// their stamps. Not the target itself, which the pattern also matches on
// this system ("name.*" takes names without an extension too).
void DeleteLeftovers(const std::string& localFile) {
    const std::string folder = ExtractFilePath(localFile);
    const std::string name = ExtractFileName(localFile);
    WIN32_FIND_DATAW found{};
    FindHandle search = FindFirst(localFile + ".*", found);
    if (!search) return;
    do {
        const std::string foundName = Utf8FromWide(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !foundName.empty() &&
            IsHttpLeftoverName(name, foundName))
            DeleteFileAt(folder + foundName);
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

// The status line's reason text ("Not Found"); empty when none.
std::string StatusText(HINTERNET request) {
    char text[256] = {};
    DWORD size = sizeof text - 1;
    return InetQueryInfo(request, HTTP_QUERY_STATUS_TEXT, text, &size) ? std::string(text, size) : std::string();
}

// The Retry-After header's value as sent; empty when there is none.
std::string RetryAfterHeader(HINTERNET request) {
    char value[256] = {};
    DWORD size = sizeof value - 1;
    return InetQueryInfo(request, HTTP_QUERY_RETRY_AFTER, value, &size) ? std::string(value, size) : std::string();
}

// Whether the body comes in chunked transfer coding, whose last chunk
// tells its end: read to the end without error, it is whole.
bool IsChunked(HINTERNET request) {
    char coding[256] = {};
    DWORD size = sizeof coding - 1;
    return InetQueryInfo(request, HTTP_QUERY_TRANSFER_ENCODING, coding, &size) &&
           PosText("chunked", std::string(coding, size)) > 0;
}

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
             std::string& errorText)
        : window_(window), url_(url), local_(localFile), data_(data), bar_(bar), error_(errorText),
          shown_(HttpShownName(url)) {}

    // True when the target now holds the whole file (see the header).
    bool Run(HINTERNET request) {
        const DWORD status = StatusCode(request);
        if (status != 200) {
            // Whatever the body says (an error page, a message of the
            // server's), it is not the file: nothing is written.
            error_ = shown_ + " --- HTTP status " + std::to_string(status) + InBrackets(StatusText(request));
            NoteHttpRefusal(status, RetryAfterHeader(request));
            return false;
        }
        total_ = ContentLength(request);
        chunked_ = total_ == kHttpNoLength && IsChunked(request);
        const uint32_t stamp = LastModifiedStamp(request);
        if (total_ == 0) {
            error_ = url_ + " --- File Not Found !";
            return false;
        }
        if (!Prepare(stamp)) return false;
        ReadAll(request);
        if (DownloadAbortFlag()) error_ = kHttpAbortedError;
        return Finish();
    }

    uint64_t Done() const { return done_; }
    // The target's handle after a complete download to a file, open for
    // reading, writing and deletion and shared with readers only.
    FileHandle& File() { return file_; }

private:
    // The window, the temporary file (made anew: nothing else may stand
    // at its name) and the bar; false, with the error worded, when the
    // file cannot be made.
    bool Prepare(uint32_t stamp) {
        if (reinterpret_cast<uintptr_t>(window_) > 10) ShowWindow(window_, SW_SHOW);
        if (!local_.empty()) {
            temp_ = HttpTempName(local_, total_, stamp);
            DeleteLeftovers(local_);
            const WidePath wide(temp_);
            if (wide)
                file_.reset(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_) {
                error_ = shown_ + " --- Error writing file " + PathForText(temp_) + InBrackets(LastErrorText());
                return false;
            }
        }
        chunk_ = HttpChunkSize(total_);
        if (bar_ != nullptr) {
            const HttpBarRange range = HttpBarRangeOf(done_, total_, chunk_);
            bar_->Start(range.position, range.maximum);
            bar_->SetCaption(shown_);
        }
        return true;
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
                error_ = shown_ + " --- Error downloading file" + InBrackets(detail);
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
            data_.append(bytes, n);
            return true;
        }
        DWORD written = 0;
        if (WriteFile(file_.get(), bytes, n, &written, nullptr) && written == n) return true;
        error_ = shown_ + " --- Error writing file " + PathForText(temp_) + InBrackets(LastErrorText());
        return false;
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
            file_.close();
            return false;
        }
        if (local_.empty()) return true;
        if (RenameOpenFile(file_.get(), local_)) return true;
        if (error_.empty()) error_ = shown_ + " --- Unable to replace " + PathForText(local_) + InBrackets(LastErrorText());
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
                                   std::string& data, TProgBar* bar, std::string& errorText, FileHandle* held) {
    return HTTP_DownloadFile_Incremental(window, url, std::string(), std::string(), localFile, data, bar, errorText,
                                         held);
}

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& user,
                                   const std::string& password, const std::string& localFile, std::string& data,
                                   TProgBar* bar, std::string& errorText, FileHandle* held) {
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
            const HttpRequest request = HTTP_OpenURL(session.get(), url, user, password);
            if (!request) {
                errorText = "Unable to open Internet Connection: " + url + HttpFailureDetail(GetLastError());
            } else {
                Transfer transfer(window, url, localFile, data, bar, errorText);
                complete = transfer.Run(request.request.get());
                done = transfer.Done();
                if (complete && held != nullptr) *held = std::move(transfer.File());
                transferred = true;
            }
        }
    }
    if (!errorText.empty()) TraceLine(ProcessIdText() + " HTTP_DownloadFile_Incremental: " + errorText);
    if (transferred)
        TraceLine(ProcessIdText() + " DownloadTime: " + IntToStr(MillisecondsNow() - started) + " MS, " +
                  IntToStr(int64_t(done)) + " bytes, " + HttpShownName(url));
    return complete;
}

}  // namespace kv
