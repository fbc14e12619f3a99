/*
 * Builds the text of a batch script that retries deleting the program until the process has
 * released it, optionally removes the program's folder, and finally deletes the script itself.
 */
#include "util/files/delete_self.h"

namespace kv {

std::string SelfDeleteScript(const std::string& programPath, const std::string& programFolder,
                             const std::string& batchPath, const std::string& quote,
                             bool removeFolder) {
    const std::string prog = quote + programPath + quote;
    std::string s;
    s += ":START\r\n";
    s += "DEL " + prog + "\r\n";
    // The loop repeats DEL until the file is gone.
    s += "IF exist " + prog + " GOTO START\r\n";
    if (removeFolder) s += "RD " + quote + programFolder + quote + "\r\n";
    // Deleting the batch comes last, after everything else it removes.
    s += "DEL " + quote + batchPath + quote + "\r\n";
    return s;
}

}  // namespace kv
