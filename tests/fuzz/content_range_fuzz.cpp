// The Content-Range of a server's 206 answer, as a resumed download reads
// it. A value that parses must satisfy the range's own rules, print back
// to a value that parses to the same range, and be the rest of a file
// only when it ends with that file's last byte; the names of partial
// files found on disk are read the same way (the second half of the
// input).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "inet/http_download.h"
#include "inet/http_range.h"
#include "util/text/text_utils.h"

namespace {

std::string Printed(const kv::HttpContentRange& r) {
    return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" +
           (r.completeKnown ? std::to_string(r.complete) : std::string("*"));
}

void CheckContentRange(const std::string& value) {
    kv::HttpContentRange r;
    if (!kv::ParseContentRange(value, r)) return;
    FUZZ_CHECK(r.first <= r.last);
    FUZZ_CHECK(!r.completeKnown || r.last < r.complete);
    FUZZ_CHECK(r.last <= 0x7FFFFFFFFFFFFFFFull);
    kv::HttpContentRange again;
    FUZZ_CHECK(kv::ParseContentRange(Printed(r), again));
    FUZZ_CHECK(again.first == r.first && again.last == r.last && again.complete == r.complete &&
               again.completeKnown == r.completeKnown);
    if (r.completeKnown) {
        FUZZ_CHECK(kv::IsRestOfFile(r, r.first, r.complete) == (r.last + 1 == r.complete));
        FUZZ_CHECK(!kv::IsRestOfFile(r, r.first + 1, r.complete));
    } else {
        FUZZ_CHECK(!kv::IsRestOfFile(r, r.first, r.last + 1));
    }
}

void CheckTempName(const std::string& found) {
    uint32_t sum = 0;
    if (!kv::ParseHttpTempName("setup.exe", found, sum)) return;
    // What parses is the name the downloader gives, but for the case of
    // the target's name.
    FUZZ_CHECK(kv::SameText(kv::HttpTempName("setup.exe", sum, 0), found));
    FUZZ_CHECK(kv::IsHttpLeftoverName("setup.exe", found));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckContentRange(input);
    CheckTempName(input);
    CheckTempName("setup.exe." + input);
    return 0;
}
