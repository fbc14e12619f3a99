#pragma once
// The test product's record: one line per event, appended to the record
// file as it happens, so that the starts of several processes (the old
// version, the restarted new one) accumulate in one file. Every line is
// "Event|pid=N|key=value|...", CR LF ended; see README.md.
#include <string>
#include <utility>
#include <vector>

namespace kv::testproduct {

using Fields = std::vector<std::pair<std::string, std::string>>;

// "event|pid=<this process>|k=v|...\r\n".
std::string RecordLine(const std::string& event, const Fields& fields);

// Local time as "YYYY-MM-DD hh:mm:ss.mmm".
std::string LocalTimeText();

// The file version of this program's version resource, "a.b.c.d"; empty
// when it has none.
std::string OwnVersion();

}  // namespace kv::testproduct
