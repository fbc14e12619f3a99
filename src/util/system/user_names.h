#pragma once
// Who uses this machine: the user's, the computer's and the domain's
// names, and the owner and organisation the system is registered to.
// Empty texts when the system does not tell.
#include <string>

namespace kv {

// Trimmed; empty on failure.
std::string UserName();
std::string ComputerName();
// The domain of the current user's account; empty when the lookup fails.
std::string UserDomain();
// Trimmed; the owner defaults to the user name.
std::string RegisteredOwner();
std::string RegisteredOrganization();

}  // namespace kv
