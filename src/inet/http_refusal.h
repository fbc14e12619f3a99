#pragma once
// The server's last refusal: the status of the last HTTP answer that was
// not the file asked for, with its Retry-After text, kept for the agent's
// probe schedule (a server that is busy says when to come back). Process-
// wide, main thread only, like the downloads that note it.
#include <cstdint>
#include <string>

namespace kv {

struct HttpRefusal {
    uint32_t status = 0;      // 0: no refusal noted
    std::string retryAfter;   // the header's value as sent; empty when none
};

// Noted by the downloader for every answer whose status is not success.
void NoteHttpRefusal(uint32_t status, const std::string& retryAfter);
// Forgotten by a caller before the downloads whose refusal it wants.
void ClearHttpRefusal();
const HttpRefusal& LastHttpRefusal();

}  // namespace kv
