/*
 * Keeps one process-wide record: NoteHttpRefusal overwrites it, ClearHttpRefusal resets it to
 * status 0, and LastHttpRefusal returns it.
 */
#include "inet/http_refusal.h"

namespace kv {
namespace {

HttpRefusal g_refusal;

}  // namespace

void NoteHttpRefusal(uint32_t status, const std::string& retryAfter) {
    g_refusal.status = status;
    g_refusal.retryAfter = retryAfter;
}

void ClearHttpRefusal() { g_refusal = HttpRefusal(); }

const HttpRefusal& LastHttpRefusal() { return g_refusal; }

}  // namespace kv
