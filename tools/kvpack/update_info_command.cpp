/*
 * Turns the update-info command line into an UpdateInfoSpec or an InfoCheckSpec, then runs either
 * the writing or the checking. Parse walks the arguments once and handles each name in order:
 * first the two confirmation options with their optional "=force", then a table of value-less
 * flags that set bools, then a table of setters. Each setter stores or validates a value given
 * inline as "name=value" or as the next argument. A --check anywhere switches the run to
 * CheckUpdateInfo; otherwise WriteUpdateInfo writes the file. A --help or -h anywhere wins before
 * any parsing.
 */
#include "kvpack/update_info_command.h"

#include <functional>
#include <map>
#include <string>

#include "kvpack/update_info.h"
#include "kvpack/update_info_check.h"
#include "util/text/text_numbers.h"

namespace kv::pack {
namespace {

// The short names of the shut-down methods, in the order of kShutDownMethods.
const char* const kMethodNames[5] = {"message-box", "close", "quit", "terminate", "none"};

// Accepts either the short name or the exact long spelling, and always stores the long spelling.
// This relies on kMethodNames and kShutDownMethods sharing index order, so "quit" stores
// kShutDownMethods[2]. Matching is case-sensitive.
bool MethodFromName(const std::string& name, std::string& method) {
    for (size_t i = 0; i < 5; ++i) {
        if (name == kMethodNames[i] || name == kShutDownMethods[i]) {
            method = kShutDownMethods[i];
            return true;
        }
    }
    return false;
}

// Keeps empty items, so "a,,b" gives three items with an empty middle one, and an empty text gives
// one empty item. They are passed on as they are.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        items.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return items;
        at = comma + 1;
    }
}

bool ParseStamp(const std::string& text, int32_t& stamp) {
    int64_t value = 0;
    // Parses as 64 bits first so that values outside int32_t are refused instead of wrapping.
    // Negative stamps are accepted.
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > INT32_MAX) return false;
    stamp = int32_t(value);
    return true;
}

// A whole number from 0 to `max`, digits only.
bool ParseSmallNumber(const std::string& text, int32_t max, int32_t& value) {
    // Allowing at most three digits keeps stoi from overflowing and refuses signs and spaces.
    // "007" passes as 7, and "100" passes only when max is at least 100.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int32_t n = int32_t(std::stoi(text));
    // `value` is left untouched when the number is refused.
    if (n > max) return false;
    value = n;
    return true;
}

// Needs "WxH" with a lowercase x, split at the first x, and both sides from 100 to 4000. "360x360"
// passes, while "50x360" and "360X360" fail.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !TryStrToInt64(text.substr(0, x), w) || !TryStrToInt64(text.substr(x + 1), h) ||
        w < 100 || h < 100 || w > 4000 || h > 4000)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// What an option with a value takes, for its refusal.
std::string AcceptedValues(const std::string& name) {
    // Only these three options get a hint. Others return empty, so the message ends after "is not
    // accepted".
    if (name == "--shutdown") return " (message-box, close, quit, terminate or none)";
    if (name == "--rollout-percent") return " (a whole number from 0 to 100)";
    if (name == "--bucket") return " (a whole number from 0 to 99)";
    return std::string();
}

using Setter = std::function<bool(const std::string&)>;

// Both specs are filled in one pass, and `checking` picks which one runs.
struct Parsed {
    UpdateInfoSpec info;
    InfoCheckSpec check;
    bool checking = false;
};

// Fills `p` from args[1..]; false with `error` for a usage error.
bool Parse(const std::vector<std::string>& args, Parsed& p, std::string& error) {
    UpdateInfoSpec& s = p.info;
    // `text` makes a setter that stores the value unchecked and always succeeds. The captured
    // references point into `p`, so the setters must not outlive it.
    const auto text = [](std::string& field) { return Setter([&field](const std::string& v) { field = v; return true; }); };
    // A setter returns false to refuse a value. --stamp and --rollout-percent record their success
    // in haveStamp and haveRolloutPercent. --key fills the key path of both specs, so one option
    // serves both writing and checking.
    const std::map<std::string, Setter> valued = {
        {"--out", text(s.outputPath)},
        {"--setup", text(s.setupPath)},
        {"--inform", text(s.informPath)},
        {"--version", text(s.version)},
        {"--url", text(s.url)},
        {"--program-name", text(s.programName)},
        {"--running-process", text(s.runningProcess)},
        {"--shutdown", [&s](const std::string& v) { return MethodFromName(v, s.shutDownMethod); }},
        {"--valid-versions", [&s](const std::string& v) { s.validVersions = SplitList(v); return true; }},
        {"--inform-url", text(s.informUrl)},
        {"--inform-size", [&s](const std::string& v) { return ParseSize(v, s.informWidth, s.informHeight); }},
        {"--stamp", [&s](const std::string& v) { return s.haveStamp = ParseStamp(v, s.stamp); }},
        {"--rollout-percent",
         [&s](const std::string& v) { return s.haveRolloutPercent = ParseSmallNumber(v, 100, s.rolloutPercent); }},
        {"--previous", text(s.previousPath)},
        {"--key", [&p](const std::string& v) { p.info.keyPath = p.check.keyPath = v; return true; }},
        {"--check", [&p](const std::string& v) { p.checking = true; p.check.infoPath = v; return true; }},
        {"--installed", text(p.check.installedVersion)},
        {"--installed-stamp", [&p](const std::string& v) { return ParseStamp(v, p.check.installedStamp); }},
        {"--bucket", [&p](const std::string& v) { return ParseSmallNumber(v, 99, p.check.bucket); }},
    };
    // Flags take no value. "--restart=1" is not matched here and then fails as unknown, because no
    // setter has that name.
    const std::map<std::string, bool*> flags = {
        {"--restart", &s.restart},
        {"--inform-finish", &s.informFinish},
        {"--background", &s.background},
        {"--remove-startup-shortcut", &s.removeStartUpShortcut},
        {"--remove-check-shortcut", &s.removeCheckShortcut},
        {"--halted", &s.halted},
        {"--requested", &p.check.requested},
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        const std::string inlineValue = hasValue ? arg.substr(eq + 1) : std::string();
        // The confirmations are handled before the tables because their value is optional. A bare
        // option sets the confirmation, "=force" also sets its force flag, and any other value is
        // refused.
        if (name == "--confirm-download" || name == "--confirm-install") {
            if (hasValue && inlineValue != "force") {
                error = name + " takes no value but =force";
                return false;
            }
            const bool download = name == "--confirm-download";
            (download ? s.confirmDownload : s.confirmInstall) = true;
            if (hasValue) (download ? s.confirmDownloadForce : s.confirmInstallForce) = true;
            continue;
        }
        const auto flag = flags.find(name);
        if (flag != flags.end() && !hasValue) {
            *flag->second = true;
            continue;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            error = "unknown option " + arg + " for kvpack update-info (see kvpack update-info --help)";
            return false;
        }
        std::string value = inlineValue;
        // Without "=", the next argument is taken as the value even when it starts with "--", and
        // a valued option given last fails.
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!setter->second(value)) {
            error = name + ": \"" + value + "\" is not accepted" + AcceptedValues(name);
            return false;
        }
    }
    // Later options overwrite earlier ones. Which options are required, and whether setup and
    // inform exclude each other, is not decided here.
    return true;
}

}  // namespace

bool IsUpdateInfoCommand(const std::string& first) { return first == "update-info"; }

std::string UpdateInfoHelp() {
    return R"(kvpack update-info - write the update information file (".info") of a release

Usage: kvpack update-info --setup UPDATE.exe --version A.B.C.D --url URL --out NAME.info [options]
       kvpack update-info --inform PAGE --version A.B.C.D --url URL --out NAME.info [options]
       kvpack update-info --check NAME.info --installed A.B.C.D [--installed-stamp N]
                          [--bucket N] [--requested] [--key NAME.pub]

Every installed agent downloads NAME.info (the name its package was built
with, --info-file) from its update address at each probe, compares it with
its installed version and, when the update is due, downloads the setup from
URL + "/" + the setup's file name. The file name and size written are those
of the setup given; publish the setup (and its .sig) at URL unchanged.

The release
  --setup FILE             the update setup (built with the same --info-file,
                           --update-token and --update-key as the first setup)
  --inform FILE            instead: an inform page (kvpack --token-text) that
                           announces the version; the agent shows it once
  --version A.B.C.D        the version it brings: VersionNew, written as the
                           number a*1000000 + b*10000 + c*100 + d (b, c, d at
                           most 99), the number the product's setup records
  --url URL                where the setup or the page is published
  --out NAME.info          the file to write (replaced only when complete)
  --previous OLD.info      the information published before: the version must
                           be above its own and the stamp different
  --stamp N                the publication stamp (default: a fresh one, from
                           the clock); a new stamp makes every agent offer
                           the update again
  --valid-versions A,B     the installed versions it applies to (default: any
                           older version)
  --key PRIVATE.pem        sign it too: its signature (the --out file + ".sig",
                           64 bytes) is written beside it

Staged rollout (invisible to agents while neither is given)
  --rollout-percent N      offer the release to N percent of the machines
                           (0 to 100; each machine holds a bucket from 0 to
                           99, drawn once, and is offered it while its
                           bucket is below N). Raise N later with the same
                           --stamp to reach more machines: nothing else
                           changes
  --halted                 offer it to nobody (Halted=1): agents that have
                           not downloaded it yet never will; a requested
                           check tells the user the update is halted

How the agent goes about it
  --program-name TEXT      the name put in place of PROG_NAME in its texts
  --running-process PATH   the product's program, folder variables allowed,
                           e.g. "<InstallDir>\App.exe"
  --shutdown METHOD        how the running product is shut down: close
                           (default: "Using WM_CLOSE"), quit, terminate,
                           message-box or none
  --restart                start the product again after the update when the
                           agent shut it down
  --confirm-download[=force]  ask before the download (force: only tell)
  --confirm-install[=force]   ask before the install (force: only tell)
  --inform-finish          tell the user when the update is installed
  --background             run the update's setup in the background
  --remove-startup-shortcut, --remove-check-shortcut
                           delete the product's shortcuts after the update
  --inform-url URL         the inform page's Download button (http or https)
  --inform-size WxH        the inform page's size (default 360x360)

Refused, with nothing written: a missing or empty file, a setup that is not
a package, that makes agents fetch another ".info" or that carries no token,
a page that is not a token text, a version that is not one, a method the
agent does not know, a version not above --previous, a forced confirmation
without its confirmation, a running process missing where it is needed, a
rollout percentage that is not a whole number from 0 to 100.

Check (--check)
  Reads NAME.info as an agent would and says what an agent installed at
  --installed (with the installed stamp, 0 after a first installation)
  decides at its next probe, or at a check it was asked for (--requested):
  the decision's code and reason, as the agent's run log writes them, for
  a machine whose rollout bucket is --bucket (default 0, the first
  machines a staged rollout reaches). The
  setup or page is looked for beside NAME.info, as it will be published;
  with --key NAME.pub the ".sig" files are checked as the agents do.

Exit status: 0 written (check: the agent goes ahead), 1 refused (check: no
update), 2 usage error.
)";
}

int RunUpdateInfoCommand(const std::vector<std::string>& args, std::string& out, std::string& err) {
    out.clear();
    err.clear();
    // Help is looked for anywhere before parsing, so it is shown even when other arguments would
    // be refused.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out = UpdateInfoHelp();
            return 0;
        }
    }
    Parsed p;
    // Parse is reached only when args[0] is the command. A wrong or missing command leaves err
    // empty, hence the "no command" message.
    if (args.empty() || !IsUpdateInfoCommand(args[0]) || !Parse(args, p, err)) {
        if (err.empty()) err = "no command";
        return 2;
    }
    // A check returns CheckUpdateInfo's own 0, 1 or 2 and writes nothing, even when writing
    // options were given too.
    if (p.checking) return CheckUpdateInfo(p.check, out, err);
    // A refused write gives status 1, unlike a usage error, which gives 2.
    if (!WriteUpdateInfo(p.info, err)) return 1;
    out = p.info.outputPath + "\n";
    // Prints the paths written, and the .sig path only when a key was given.
    if (!p.info.keyPath.empty()) out += p.info.outputPath + ".sig\n";
    return 0;
}

}  // namespace kv::pack
