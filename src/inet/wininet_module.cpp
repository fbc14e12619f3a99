/*
 * Gives fixed English wording for a small set of the Internet library's error codes, for use when
 * the system's message tables give nothing for them. Any other code gets an empty string, so
 * callers test for empty rather than for a failure.
 */
#include "inet/wininet_module.h"

namespace kv {

std::string HttpErrorFallbackText(uint32_t code) {
    static const struct {
        uint32_t code;
        const char* text;
    } kTexts[] = {
        {12002, "The operation timed out"},
        {12007, "The server name could not be resolved"},
        {12029, "The attempt to connect to the server failed"},
        {12030, "The connection with the server was ended"},
        {12031, "The connection with the server was reset"},
        {12037, "The server's security certificate has expired or is not yet valid"},
        {12038, "The server's security certificate was issued for another host name"},
        {12044, "The server asks for a client certificate"},
        {12045, "The server's security certificate was issued by an authority that is not trusted"},
        {12057, "The revocation of the server's security certificate could not be checked"},
        {12169, "The server's security certificate is invalid"},
        {12170, "The server's security certificate has been revoked"},
        {12175, "A secure connection to the server could not be made"},
    };
    // A linear scan of thirteen entries in which the first equal code wins; each code appears only
    // once.
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return std::string();
}

}  // namespace kv
