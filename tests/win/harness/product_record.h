#pragma once
// Reading the test product's record (tools/win/testproduct/README.md): one
// line per event, "Event|pid=N|key=value|...", "cmdline" last and running
// to the end of the line.
#include <string>
#include <utility>
#include <vector>

#include "harness/files.h"

namespace kv::test {

struct ProductEvent {
    std::string event;  // Start, Close, Quit, Box, End
    std::vector<std::pair<std::string, std::string>> fields;

    std::string Get(const std::string& key) const {
        for (const auto& f : fields)
            if (f.first == key) return f.second;
        return "<absent>";
    }
};

inline ProductEvent ParseProductLine(const std::string& line) {
    ProductEvent e;
    size_t at = line.find('|');
    e.event = line.substr(0, at);
    while (at != std::string::npos) {
        const size_t start = at + 1;
        const size_t eq = line.find('=', start);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(start, eq - start);
        at = key == "cmdline" ? std::string::npos : line.find('|', eq + 1);
        e.fields.emplace_back(key, line.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1));
    }
    return e;
}

// Every complete line of the record (one still being written is left out).
inline std::vector<ProductEvent> ReadProductEvents(const std::string& path) {
    std::vector<ProductEvent> events;
    const std::string text = ReadWholeFile(path);
    size_t at = 0;
    for (;;) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) break;
        if (end > at) events.push_back(ParseProductLine(text.substr(at, end - at)));
        at = end + 2;
    }
    return events;
}

// The events of one process, in order.
inline std::vector<ProductEvent> EventsOf(const std::vector<ProductEvent>& all, unsigned long pid) {
    std::vector<ProductEvent> mine;
    for (const ProductEvent& e : all)
        if (e.Get("pid") == std::to_string(pid)) mine.push_back(e);
    return mine;
}

// "Start Close:ignored Quit:accepted End:quit": the shape of a process's
// record, for one comparison per test.
inline std::string EventSummary(const std::vector<ProductEvent>& events) {
    std::string s;
    for (const ProductEvent& e : events) {
        if (!s.empty()) s += " ";
        s += e.event;
        if (e.event == "Close" || e.event == "Quit") s += ":" + e.Get("action");
        if (e.event == "Box") s += ":" + e.Get("seen");
        if (e.event == "End") s += ":" + e.Get("by");
    }
    return s;
}

}  // namespace kv::test
