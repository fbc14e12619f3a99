#include "inet/http_download_win.h"

#include <cstdint>
#include <cstring>

#include "inet/bytes_rate.h"
#include "inet/download_abort.h"
#include "inet/http_connect_win.h"
#include "inet/http_download.h"
#include "inet/prog_bar.h"
#include "inet/wininet_module_win.h"
#include "util/files/file_ops.h"
#include "util/files/file_read.h"
#include "util/files/file_write.h"
#include "util/system/clock.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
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

// One transfer on an open request: length, stamp, reads, replacement.
class Transfer {
public:
    Transfer(HWND window, const std::string& url, const std::string& localFile, std::string& data, TProgBar* bar,
             std::string& errorText)
        : window_(window), url_(url), local_(localFile), data_(data), bar_(bar), error_(errorText),
          shown_(HttpShownName(url)) {}

    // True when the target now holds the whole file (see the header).
    bool Run(HINTERNET request) {
        total_ = ContentLength(request);
        const uint32_t stamp = LastModifiedStamp(request);
        if (total_ == 0) {
            error_ = url_ + " --- File Not Found !";
            return false;
        }
        Prepare(stamp);
        ReadAll(request);
        if (DownloadAbortFlag()) error_ = kHttpAbortedError;
        return Finish();
    }

    uint64_t Done() const { return done_; }

private:
    void Prepare(uint32_t stamp) {
        if (reinterpret_cast<uintptr_t>(window_) > 10) ShowWindow(window_, SW_SHOW);
        temp_ = local_;
        if (!local_.empty()) {
            temp_ = HttpTempName(local_, total_, stamp);
            DeleteLeftovers(local_);
        }
        chunk_ = HttpChunkSize(total_);
        if (bar_ != nullptr) {
            const HttpBarRange range = HttpBarRangeOf(done_, total_, chunk_);
            bar_->Start(range.position, range.maximum);
            bar_->SetCaption(shown_);
        }
    }

    void ReadAll(HINTERNET request) {
        TBytesRate rate = TBytesRate::ForDownload(total_);
        char buffer[kHttpReadBuffer];
        DWORD lastRead = 0;
        do {
            PaceBeforeRead();
            std::memset(buffer, 0, sizeof buffer);
            DWORD n = 0;
            const bool ok = InetReadFile(request, buffer, chunk_, &n) != FALSE;
            lastRead = ok ? n : 0;
            if (ok) {
                done_ += lastRead;
                if (lastRead > 0 && !Keep(buffer, lastRead)) lastRead = 0;
            } else {
                const DWORD code = GetLastError();
                std::string detail = InetErrorText(code);
                if (detail.empty()) detail = InetLastResponseText();
                error_ = shown_ + " --- Error downloading file" + InBrackets(detail);
            }
            const std::string line = rate.ProgressText(int32_t(total_), int32_t(done_), lastRead);
            if (ok && lastRead > 0 && bar_ != nullptr) bar_->StepIt(line);
        } while (lastRead > 0 && !DownloadAbortFlag());
    }

    // Appends the chunk to the temporary file (opened, written and closed
    // for every chunk) or to the data; false, with the error worded, when
    // the file cannot take it.
    bool Keep(const char* bytes, DWORD n) {
        if (local_.empty()) {
            data_.append(bytes, n);
            return true;
        }
        if (AppendTextFile(temp_, std::string(bytes, n), 0)) return true;
        error_ = shown_ + " --- Error writing file " + PathForText(temp_) + InBrackets(LastErrorText());
        return false;
    }

    bool Finish() {
        if (local_.empty()) return data_.size() == total_;
        if (uint64_t(FileSizeByName(temp_)) != total_) return false;
        // One step: the target is never missing or partial in between.
        if (MoveFileOver(temp_, local_)) return true;
        if (error_.empty()) error_ = shown_ + " --- Unable to replace " + PathForText(local_) + InBrackets(LastErrorText());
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
    uint32_t total_ = 0;
    uint32_t chunk_ = 1;
    uint64_t done_ = 0;
};

}  // namespace

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& localFile,
                                   std::string& data, TProgBar* bar, std::string& errorText) {
    return HTTP_DownloadFile_Incremental(window, url, std::string(), std::string(), localFile, data, bar, errorText);
}

bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& user,
                                   const std::string& password, const std::string& localFile, std::string& data,
                                   TProgBar* bar, std::string& errorText) {
    errorText.clear();
    data.clear();
    const int64_t started = MillisecondsNow();
    bool complete = false;
    bool transferred = false;
    uint64_t done = 0;

    HTTP_ProbeURL(url);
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
