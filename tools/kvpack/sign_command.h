#pragma once
// The builder's signature commands: "kvpack keygen", "kvpack sign" and
// "kvpack verify" (see HelpText), and the library functions behind them.
#include <string>
#include <vector>

namespace kv::pack {

// Where the two halves of a new key pair go: NAME itself holds the
// private key, NAME.pub the public key.
std::string PublicKeyPathFor(const std::string& name);
// Where "kvpack sign --der" puts the DER form of FILE's signature.
std::string DerSignaturePathFor(const std::string& path);

// The signature (r || s) over the bytes of the file at `path` with the
// PEM private key at `privateKeyPath`. The signature is checked against
// the key's public half before it is returned.
bool SignFile(const std::string& path, const std::string& privateKeyPath, std::string& signature, std::string& error);

// Whether `signature` (r || s) is a valid signature over the bytes of the
// file at `path` by the public key X || Y; false with `error` saying why.
bool CheckFileSignature(const std::string& path, const std::string& signature, const std::string& xy,
                        std::string& error);

// The package text (util/crypto/signature.h) of the public key in a PEM file.
bool PublicKeyTextOfFile(const std::string& pemPath, std::string& text, std::string& error);

// Whether `first` names one of the commands (the first argument).
bool IsSigningCommand(const std::string& first);
// Runs the command in `args` (its name first). Returns the exit status:
// 0 done (every signature good), 1 failed, 2 usage error; `out` gets the
// lines for standard output, `err` those for standard error.
int RunSigningCommand(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace kv::pack
