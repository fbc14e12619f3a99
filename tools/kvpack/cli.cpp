/*
 * Turns the command-line arguments into a PackageSpec and selects the mode: help, package build,
 * token text, or error. Two tables drive the parsing. Valued options take their value after '=' or
 * from the next argument, and flags take an optional "=N". Bare arguments become inputs, and
 * --add-as consumes two. The names of the options given are recorded, and the mode and its allowed
 * combinations are checked only after every argument has been read. This function treats the
 * command words listed in the help (keygen, sign, verify, update-info) as ordinary inputs.
 */
#include "kvpack/cli.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace kv::pack {
namespace {

// Decimal bytes with an optional K or M (x1024) suffix.
bool ParseSize(const std::string& text, uint64_t& value) {
    // A trailing K or M multiplies the number by 1024 or 1048576. So "4M" gives 4194304 and "512k"
    // gives 524288. A suffix alone, such as "K", fails, and so does any non-digit or more than 15
    // digits.
    if (text.empty()) return false;
    uint64_t unit = 1;
    std::string digits = text;
    const char last = digits.back();
    if (last == 'k' || last == 'K') unit = 1024;
    if (last == 'm' || last == 'M') unit = 1024 * 1024;
    if (unit != 1) digits.pop_back();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 15) return false;
    value = std::strtoull(digits.c_str(), nullptr, 10) * unit;
    return true;
}

// Allows at most 10 digits, so strtoull stays well within 64 bits, and then applies the caller's
// limit. Leading zeros are allowed ("007" is 7), while a sign or spaces fail. "10" against a
// maximum of 9 fails.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value <= max;
}

}  // namespace

// Describes the options of the tables in ParseArguments, so a change to those tables needs a
// matching change here.
std::string HelpText() {
    return R"(kvpack - append a setup package to a copy of the stub

Usage: kvpack --stub STUB.exe --out SETUP.exe [options] [FILE|FOLDER ...]
       kvpack --token-text PAGE --out FILE [--update-token TEXT] [--scrambled]
       kvpack --info SETUP.exe   (print what the stub will read from a package)
       kvpack keygen --out NAME
       kvpack sign FILE... --key NAME [--der]
       kvpack verify FILE... --key NAME.pub [--der]
       kvpack update-info ...    (the update information file of a release;
                                  kvpack update-info --help)

Input
  --stub PATH              the stub executable to copy (required)
  --out PATH               the package to write (required); written under a
                           temporary name and renamed when complete
  --engine PATH            the setup engine: the first entry, marked with '*'
  --engine-name NAME       entry name of the engine (default: its file name)
  --engine-args TEXT       fixed engine arguments after the star, e.g. /Q
                           gives the entry "Setup.exe*/Q"
  --add PATH               a file, or a folder whose top-level files are added
                           (a folder with subfolders is refused: entry names
                           carry no folder part); bare arguments do the same
  --add-as PATH NAME       a file under another entry name
  --store-all              store every entry uncompressed
  --store NAME             store the entry NAME uncompressed (repeatable)
  --max-entry BYTES        split larger files into several entries of the
                           same name (default 4M; K and M suffixes allowed)
  --level N                zlib compression level 0..9 (default 9)

Header blocks
  --lang-table TEXT        the language table as a field list of records
  --lang-ini PATH          the language table from an INI file: one section
                           per language ([English]), its keys the texts
                           (s0=..., BtnText=..., FontName=...)
                           (default: the empty table "|")
  --update-url TEXT        update address            (default "http:")
  --info-file TEXT         update information file   (default ".info")
  --agent-exe TEXT         agent executable name     (default ".exe")
  --update-token TEXT      update token in clear; written scrambled
  --hidden 0|1             run the setup without user interface (default 0)
  --download-url TEXT      address of the package to download
  --download-file TEXT     file name of the package to download
  --always-download 0|1    always download, even beside an existing file
  --download-token TEXT    download token in clear; written scrambled
  --download-size BYTES    size of the package to download, as shown
  --download-key NAME.pub  public key (PEM) a downloaded package must be
                           signed with; a sixth field of the block
                           (any --download-* option adds the third block)
  --update-key NAME.pub    public key (PEM) the agent checks every update
                           information file, update setup and inform file
                           against; a sixth field of the update settings.
                           Both may be given up to 4 times: a file signed
                           by any of the keys verifies (an update setup's
                           keys are those of the agent it installs, see
                           "Changing the key" in docs/signing.md)
  --token-seed N           seed for the token scrambling (reproducible output)

Trailer
  --ask-before-extract     ask before extracting even when space suffices
  --activity-bar           show the activity bar while extracting
  --agent-log              the agent writes its run log
  --spanned                a spanned (multi-disk) set, see below
  --internet-setup[=N]     the product files are downloaded first
  --ask-before-download[=N] ask before an Internet setup downloads
  --install-agent[=N]      the setup installs the auto-update agent
  --auto-update-program[=N] this executable is the auto-update agent
  --segment-size BYTES     largest size of one package file (default: one file)
  --sign-prep              record each stub-carrying file's length in its DOS
                           header (words 248/252) so that it stays readable
                           after an Authenticode signature is appended

Layouts
  one file:   OUT = stub + header blocks + entries + trailer
  segments:   OUT = stub + headers + first entries + trailer (next-segment
              flag), then OUT.002, OUT.003 ...: entries + trailer each
  spanned:    OUT = stub + headers + trailer (spanned flag, no entries): the
              launcher, which copies itself to the temp folder and reads
              OUT.001 = stub + headers + first entries + trailer, then
              OUT.002 ... as above; --segment-size limits each OUT.nnn
              (OUT itself is small and comes on the first disk too)
  A file larger than the room left in a segment continues in the next one
  as further entries of the same name.

Token text (the agent's inform file)
  --token-text PAGE        write FILE as "x|TOKEN|a|b|" followed by the bytes
                           of PAGE, where TOKEN is the --update-token written
                           scrambled (x, a and b are not read); the agent
                           accepts it only when TOKEN is its own update token
  --scrambled              write the whole text in the "Scrambled=01" form
  Only --out, --update-token, --token-seed and --scrambled apply here.

Publisher signatures (ECDSA P-256 with SHA-256, see docs/signing.md)
  keygen --out NAME        make a key pair: NAME is the private key (PEM,
                           PKCS #8, unencrypted, mode 0600 where supported),
                           NAME.pub the public key (PEM) that --update-key
                           and --download-key take; existing files are never
                           replaced. Keep NAME off the build server.
  sign FILE... --key NAME  write FILE.sig for each FILE: its detached
                           signature, 64 bytes (r then s, big-endian), the
                           form the agent reads. Checked before it is written.
       --der               write FILE.sig.der instead: the DER form that
                           openssl dgst -sha256 -verify NAME.pub -signature
                           FILE.sig.der FILE accepts
  verify FILE... --key NAME.pub [--der]
                           check FILE.sig (or FILE.sig.der) as the agent
                           does; prints one line per FILE
  A private key may also be one made by openssl (genpkey or ecparam -genkey,
  curve prime256v1), unencrypted. keygen, sign, verify and update-info are
  commands only as the first argument (a file of such a name is added as
  ./sign).

Exit status: 0 written (verify: every signature good), 1 build error
(nothing written; verify: a signature missing or bad), 2 usage error.
)";
}

// Fills spec in place, so on Help or Error it may already hold the values parsed before that
// point.
CliResult ParseArguments(const std::vector<std::string>& args, PackageSpec& spec, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // Accepts any value, including an empty one given as "--out=".
    const auto text = [](std::string& field) { return Setter([&field](const std::string& v) { field = v; return true; }); };
    // Stores the value before checking it. A value other than "0" or "1" still ends the parse with
    // an error.
    const auto flag01 = [](std::string& field) {
        return Setter([&field](const std::string& v) { field = v; return v == "0" || v == "1"; });
    };
    // Any download option also sets withDownload, which adds the third header block.
    const auto download = [&spec](std::string& field) {
        return Setter([&spec, &field](const std::string& v) { field = v; spec.withDownload = true; return true; });
    };
    const std::map<std::string, Setter> valued = {
        {"--stub", text(spec.stubPath)},
        {"--out", text(spec.outputPath)},
        {"--engine", text(spec.enginePath)},
        {"--engine-name", text(spec.engineName)},
        {"--engine-args", text(spec.engineArgs)},
        {"--add", [&spec](const std::string& v) { spec.inputs.push_back({v, ""}); return true; }},
        {"--store",
         [&spec](const std::string& v) {
             // The first --store switches CompressAll to StoreNamed. StoreAll is never changed
             // back, so --store-all wins whatever the order of the options.
             spec.storeNames.push_back(v);
             if (spec.storeMode == StoreMode::CompressAll) spec.storeMode = StoreMode::StoreNamed;
             return true;
         }},
        {"--max-entry", [&spec](const std::string& v) { return ParseSize(v, spec.maxEntrySize); }},
        {"--level",
         [&spec](const std::string& v) {
             uint64_t n = 0;
             if (!ParseNumber(v, 9, n)) return false;
             spec.compressionLevel = int(n);
             return true;
         }},
        {"--lang-table", text(spec.languageTable)},
        {"--lang-ini", text(spec.languageIni)},
        {"--update-url", text(spec.update.url)},
        {"--info-file", text(spec.update.infoFile)},
        {"--agent-exe", text(spec.update.agentExeName)},
        {"--update-token", text(spec.update.token)},
        {"--hidden", flag01(spec.update.hidden)},
        {"--download-url", download(spec.download.url)},
        {"--download-file", download(spec.download.fileName)},
        {"--always-download",
         [&spec](const std::string& v) { spec.download.always = v; spec.withDownload = true; return v == "0" || v == "1"; }},
        {"--download-token", download(spec.download.token)},
        {"--download-size", download(spec.download.size)},
        {"--update-key", [&spec](const std::string& v) { spec.updateKeyFiles.push_back(v); return true; }},
        {"--download-key",
         [&spec](const std::string& v) {
             // A download key brings in the download block on its own. An update key does not need
             // any extra block.
             spec.downloadKeyFiles.push_back(v);
             spec.withDownload = true;
             return true;
         }},
        {"--token-seed",
         [&spec](const std::string& v) {
             // Accepts any 32-bit seed. haveTokenSeed tells a given seed of 0 apart from no seed
             // at all.
             uint64_t n = 0;
             if (!ParseNumber(v, 0xFFFFFFFFu, n)) return false;
             spec.tokenSeed = uint32_t(n);
             spec.haveTokenSeed = true;
             return true;
         }},
        {"--segment-size", [&spec](const std::string& v) { return ParseSize(v, spec.segmentSize); }},
        {"--token-text", text(spec.tokenTextPage)},
    };
    // A bare flag means 1. The switch flags accept only 0 or 1, so "--spanned=0" clears the switch
    // and "--spanned=2" is an error. The four byte-valued ones accept 0..255, as limited by the
    // parse below.
    const std::map<std::string, std::function<bool(uint64_t)>> flags = {
        {"--ask-before-extract", [&spec](uint64_t n) { spec.askBeforeExtract = n != 0; return n <= 1; }},
        {"--activity-bar", [&spec](uint64_t n) { spec.showActivityBar = n != 0; return n <= 1; }},
        {"--agent-log", [&spec](uint64_t n) { spec.agentLog = n != 0; return n <= 1; }},
        {"--spanned", [&spec](uint64_t n) { spec.spanned = n != 0; return n <= 1; }},
        {"--sign-prep", [&spec](uint64_t n) { spec.signPrep = n != 0; return n <= 1; }},
        {"--scrambled", [&spec](uint64_t n) { spec.scrambledTokenText = n != 0; return n <= 1; }},
        {"--store-all",
         [&spec](uint64_t n) {
             // "--store-all=0" leaves the store mode as it was instead of resetting it.
             if (n != 0) spec.storeMode = StoreMode::StoreAll;
             return n <= 1;
         }},
        {"--internet-setup", [&spec](uint64_t n) { spec.internetSetup = uint8_t(n); return true; }},
        {"--ask-before-download", [&spec](uint64_t n) { spec.askBeforeDownload = uint8_t(n); return true; }},
        {"--install-agent", [&spec](uint64_t n) { spec.installAgent = uint8_t(n); return true; }},
        {"--auto-update-program", [&spec](uint64_t n) { spec.isAutoUpdateProgram = uint8_t(n); return true; }},
    };

    std::set<std::string> seen;  // option names given; "FILE" for a bare argument
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help anywhere wins and returns at once, even if earlier or later arguments are wrong.
        if (arg == "--help" || arg == "-h" || arg == "/?") return CliResult::Help;
        // Anything not starting with "--", a single-dash "-x" included, is taken as a file or
        // folder to add.
        if (arg.compare(0, 2, "--") != 0) {
            spec.inputs.push_back({arg, ""});
            seen.insert("FILE");
            continue;
        }
        // "--level=5" splits into the name "--level" and the value "5". "--level=" gives an inline
        // empty value, which ParseNumber rejects.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        seen.insert(name);
        const bool inlineValue = eq != std::string::npos;
        const std::string value = inlineValue ? arg.substr(eq + 1) : std::string();

        if (name == "--add-as") {
            // Needs two more arguments. For the arguments ["--add-as", "a"], i+2 is 2, which is
            // not below the size of 2, so the call is refused.
            if (inlineValue || i + 2 >= args.size()) {
                error = "--add-as needs two arguments: PATH NAME";
                return CliResult::Error;
            }
            spec.inputs.push_back({args[i + 1], args[i + 2]});
            i += 2;
            continue;
        }
        if (const auto f = flags.find(name); f != flags.end()) {
            uint64_t n = 1;
            if (inlineValue && !ParseNumber(value, 255, n)) {
                error = "bad value for " + name + ": " + value;
                return CliResult::Error;
            }
            if (!f->second(n)) {
                error = "bad value for " + name + ": " + value;
                return CliResult::Error;
            }
            continue;
        }
        // An unknown option is an error, not an input, so a misspelt option never becomes a file
        // name.
        const auto v = valued.find(name);
        if (v == valued.end()) {
            error = "unknown option " + name + " (see --help)";
            return CliResult::Error;
        }
        std::string given = value;
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return CliResult::Error;
            }
            // Takes the next argument whatever it is, so "--out --stub" sets the output path to
            // "--stub".
            given = args[++i];
        }
        if (!v->second(given)) {
            error = "bad value for " + name + ": " + given;
            return CliResult::Error;
        }
    }
    // In token-text mode only these options apply. Any other option given, or any input, makes the
    // command an error.
    const std::set<std::string> tokenTextOptions = {"--token-text", "--out", "--update-token", "--token-seed",
                                                    "--scrambled"};
    if (seen.count("--token-text") != 0) {
        for (const std::string& name : seen) {
            if (tokenTextOptions.count(name) == 0) {
                error = (name == "FILE" ? std::string("input files") : name) + " cannot be used with --token-text";
                return CliResult::Error;
            }
        }
        if (spec.outputPath.empty()) {
            error = "--token-text needs --out (see --help)";
            return CliResult::Error;
        }
        return CliResult::TokenText;
    }
    // Outside token-text mode, --scrambled would have no effect, so it is refused.
    if (seen.count("--scrambled") != 0) {
        error = "--scrambled applies only to --token-text";
        return CliResult::Error;
    }
    // A package build needs both a stub and an output path. Everything else has defaults or is
    // checked by the builder.
    if (spec.stubPath.empty() || spec.outputPath.empty()) {
        error = "--stub and --out are required (see --help)";
        return CliResult::Error;
    }
    // The builder would silently prefer the literal table, so giving both is refused here.
    if (!spec.languageTable.empty() && !spec.languageIni.empty()) {
        error = "give either --lang-table or --lang-ini, not both";
        return CliResult::Error;
    }
    return CliResult::Build;
}

}  // namespace kv::pack
