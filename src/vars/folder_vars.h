#pragma once
// Variables in angle brackets ("<InstallDir>App.exe", "<UserAppDataDir>",
// "<Date=6>") in texts the builder writes into settings, expanded from
// the machine's facts and folders. The rules are here; ExpandVariables
// (folder_vars_win.h) applies them with the system's answers.
#include <string>

#include "vars/variable_source.h"

namespace kv {

// ---- Installation folders ---------------------------------------------------

// Stores the installed product's Application, Common and Auxiliary Folder
// for the rest of the process (each without a trailing backslash unless
// it is a drive root). Empty until called.
void SetInstallFolders(const std::string& application, const std::string& common, const std::string& auxiliary);
std::string ApplicationFolder();
std::string CommonFolder();
std::string AuxiliaryFolder();

// ---- The rules ----------------------------------------------------------------

// Whether a folder's value is followed by the separator when its variable
// (of `variableLength` characters) stands at 1-based `position`: not at
// the end of the text, not before a blank, and not before the character
// that both starts and ends the text (a field list whose field ends
// there) unless that character is "<" or a letter.
bool SeparatorFollows(const std::string& text, int position, size_t variableLength);

// Every occurrence of `variable` (case ignored) replaced by `value`,
// followed by `separator` when SeparatorFollows at its first occurrence;
// the text unchanged when the variable does not occur.
std::string ReplaceFolderVariable(const std::string& text, const std::string& variable, const std::string& value,
                                  const std::string& separator);

// Fields of a field list (a text starting with "," or "|"), or else the
// whole text, that contain "\.." or "..\" replaced by their full path;
// a part that cannot be resolved stays as it is.
std::string ResolveRelativeParts(const std::string& text, VariableSource& source);

// The expansion: the date variable, the facts (user, company, computer,
// domain and the host's values), then with `folderVariables` the folder
// variables with `separator` and doubled backslashes collapsed, then with
// `resolveRelative` the relative parts. Only texts containing "<" are
// expanded; values are asked from `source` only for variables present.
std::string ExpandVariablesFrom(VariableSource& source, const std::string& text, const std::string& separator,
                                bool folderVariables, bool resolveRelative);

}  // namespace kv
