#pragma once
// The product's folder as install.ini names it ("<ProgramFilesDir>\Sample
// Notes"), expanded as a 32-bit program sees the machine: the engine and
// the product it installs are 32-bit, so "<ProgramFilesDir>" is the
// program folder of 32-bit programs ("C:\Program Files (x86)" on 64-bit
// Windows), as the system's registry view gives it to them.
#include <string>

namespace sampleengine {

// The expanded folder; empty when the text expands to no full path.
std::string ExpandTargetFolder(const std::string& text);

}  // namespace sampleengine
