// kvpack: builds a setup package from the command line (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "kvpack/cli.h"
#include "kvpack/kvpack.h"
#include "kvpack/package_info.h"
#include "kvpack/sign_command.h"
#include "kvpack/token_text.h"
#include "kvpack/update_info_command.h"

int main(int argc, char** argv) {
    using namespace kv::pack;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Subcommands are recognised by the first argument only; the update-info command prints its
    // own output and chooses its own exit status.
    if (!args.empty() && IsUpdateInfoCommand(args[0])) {
        std::string out, err;
        const int status = RunUpdateInfoCommand(args, out, err);
        std::fputs(out.c_str(), stdout);
        if (!err.empty()) std::fprintf(stderr, "kvpack: %s\n", err.c_str());
        return status;
    }
    // For keygen, sign and verify, "--help" or "-h" anywhere prints the general help instead of
    // running the command.
    if (!args.empty() && IsSigningCommand(args[0])) {
        for (const std::string& a : args) {
            if (a == "--help" || a == "-h") {
                std::fputs(HelpText().c_str(), stdout);
                return 0;
            }
        }
        std::string out, err;
        const int status = RunSigningCommand(args, out, err);
        std::fputs(out.c_str(), stdout);
        if (!err.empty()) std::fprintf(stderr, "kvpack: %s\n", err.c_str());
        return status;
    }
    // "--info" is taken only with exactly one path after it; any other count goes on to
    // ParseArguments. The exit status is 0 even when no package is found, since the report says so
    // in its text.
    if (args.size() == 2 && args[0] == "--info") {
        std::fputs(DescribePackage(args[1]).c_str(), stdout);
        return 0;
    }
    PackageSpec spec;
    std::string error;
    // Exit status: 0 for help or success, 2 for a bad command line, 1 when writing the token text
    // or the package fails.
    switch (ParseArguments(args, spec, error)) {
        case CliResult::Help:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case CliResult::Error:
            std::fprintf(stderr, "kvpack: %s\n", error.c_str());
            return 2;
        case CliResult::TokenText:
            if (!WriteTokenText(spec, error)) {
                std::fprintf(stderr, "kvpack: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s\n", spec.outputPath.c_str());
            return 0;
        case CliResult::Build:
            break;
    }
    std::vector<std::string> written;
    if (!BuildPackage(spec, error, &written)) {
        std::fprintf(stderr, "kvpack: %s\n", error.c_str());
        return 1;
    }
    // One path per line, in the order the stub reads the files, so scripts can pick up each part.
    for (const std::string& path : written) std::printf("%s\n", path.c_str());
    return 0;
}
