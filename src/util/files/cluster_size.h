#pragma once
// The cluster size of a volume, which decides how much room a set of
// files takes on it.
#include <string>

namespace kv {

// Cluster size of the volume holding the path; 0 when the query fails.
int ClusterSize(const std::string& path);

}  // namespace kv
