#pragma once
// "kvpack update-info --check": reads a ".info" back from the folder it is
// about to be published from and says what an installed agent of a given
// version would decide at its next probe, with the decision's reason.
#include <cstdint>
#include <string>

namespace kv::pack {

struct InfoCheckSpec {
    std::string infoPath;
    std::string installedVersion;  // "a.b.c.d"
    int32_t installedStamp = 0;    // the Stamp of the installed ".original"
    bool requested = false;        // a check another program asked for
    int32_t bucket = 0;            // the machine's rollout bucket (0..99)
    // The public key (PEM) the agents carry: then the ".sig" files beside
    // the ".info" and the setup (or inform page) are checked as they do.
    std::string keyPath;
};

// Exit status: 0 when the agent would go ahead (decision 6 and nothing
// that stops it later), 1 when not, 2 when the input is unusable (then
// `error` says why). `report` gets the lines for standard output.
int CheckUpdateInfo(const InfoCheckSpec& spec, std::string& report, std::string& error);

}  // namespace kv::pack
