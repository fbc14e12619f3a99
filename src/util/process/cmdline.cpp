#include "util/process/cmdline.h"

#include "util/text/field_list.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

std::string g_rawCommandLine;
std::string g_programPath;
// The argument text of the source above, read once: every switch lookup
// starts from it.
std::string g_argumentText;

std::string RemoveAll(std::string text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != c) out += ch;
    return out;
}

}  // namespace

void SetCommandLineSource(const std::string& rawCommandLine, const std::string& programPath) {
    g_rawCommandLine = rawCommandLine;
    g_programPath = programPath;
    g_argumentText = ArgumentTextOf(rawCommandLine, programPath);
}

const std::string& RawCommandLine() { return g_rawCommandLine; }
const std::string& CommandLineProgramPath() { return g_programPath; }

std::string ArgumentTextOf(const std::string& raw, const std::string& programPath) {
    const std::string name = ExtractFileName(programPath);
    std::string rest = raw;
    const int quoted = name.empty() ? 0 : PosText(name + "\"", raw);
    const int bare = name.empty() ? 0 : PosText(name, raw);
    if (quoted > 0 || bare > 0) {
        const size_t cut = quoted > 0 ? size_t(quoted - 1) + name.size() + 1
                                      : size_t(bare - 1) + name.size();
        rest = raw.substr(cut);
        // A stray quote or similar single character after the name is
        // not an argument.
        if (Trim(rest).size() == 1) rest.clear();
    } else {
        const int at = programPath.empty() ? 0 : PosText(programPath, raw);
        if (at > 0) rest = raw.substr(0, size_t(at - 1)) + raw.substr(size_t(at - 1) + programPath.size());
    }
    return Trim(rest);
}

std::string ArgumentText() { return g_argumentText; }

namespace {

// The characters the switch reader drops from the argument text: double
// quotes, and the separator it splits the switches with.
bool DroppedBySwitchReader(char c) { return c == '"' || c == SwitchSeparator; }

std::string SwitchListOf(const std::string& arguments, char switchChar, char separator) {
    std::string text = RemoveAll(RemoveAll(" " + arguments, '"'), separator);
    std::string out(1, separator);
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == switchChar) {
            out += separator;
            ++i;
        } else {
            out += text[i];
        }
    }
    out += separator;
    return out;
}

// The value of switch `name` in the argument text, or `def`.
std::string SwitchValueOf(const std::string& arguments, const std::string& name, const std::string& def) {
    std::string key = Trim(name);
    if (key.empty()) return def;
    const char switchChar = key[0] == '-' ? '-' : '/';
    key = RemoveAll(key, switchChar);
    std::string list = SwitchListOf(arguments, switchChar, SwitchSeparator);
    // The first field holds the text before the first switch: the key
    // search, which forgives a blank after the separator, would otherwise
    // read "x=1" at the start of the arguments as the switch "/x=".
    list.erase(1, list.find(SwitchSeparator, 1) - 1);
    return Trim(FieldList::GetValue(list, key, def, std::string()));
}

}  // namespace

std::string SwitchList(char switchChar, char separator) { return SwitchListOf(ArgumentText(), switchChar, separator); }

std::string GetSwitch(const std::string& name, const std::string& def) {
    return SwitchValueOf(ArgumentText(), name, def);
}

std::vector<size_t> SwitchStarts(const std::string& arguments, char switchChar) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != switchChar) continue;
        size_t before = i;
        while (before > 0 && DroppedBySwitchReader(arguments[before - 1])) --before;
        if (before > 0 && arguments[before - 1] != ' ') continue;
        size_t start = i;
        while (start > 0 && arguments[start - 1] == '"') --start;
        starts.push_back(start);
    }
    return starts;
}

bool ReadsAsSwitch(const std::string& piece, const std::string& name) {
    // A value that no switch can have (the separator is dropped from
    // values) and that the trimming of values leaves alone.
    const std::string absent = std::string("\x7f") + SwitchSeparator + "\x7f";
    return SwitchValueOf(piece, name, absent) != absent;
}

int64_t GetSwitchInt64(const std::string& name, int64_t def) {
    return StrToInt64Def(GetSwitch(name, std::string()), def);
}

bool HasSwitch(const std::string& text) {
    return PosText(Trim(text) + " ", ArgumentText() + " ") > 0;
}

}  // namespace kv
