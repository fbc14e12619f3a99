#pragma once
// The Y_ copy of a multi-disk setup: where it goes and how it is started
// are text rules; the copy and the start are Win32
// (span_relaunch_win.cpp).
#include <string>

namespace kv {

// The setup temp folder + "\Y_" + the stub's file name.
std::string YCopyPath(const std::string& setupTempFolder, const std::string& stubPath);

// The arguments without every switch that GetSwitch reads as
// "/SpanCdLvl=" or "/SpanDiskFName1=", however it is spelt (any case,
// double quotes anywhere, a blank after the '/', blanks before the '=');
// each switch runs up to the next one as the reader splits them
// (SwitchStarts), so a '/' inside a value stays part of the value.
std::string WithoutSpanSwitches(std::string arguments);

// The Y_ file, one blank, then (trimmed) the stub's arguments without
// their own span switches,
// /SpanCdLvl=2, /SpanDiskFName1= naming the first disk file beside the
// stub (its path + ".001") and /OriginExe= naming the stub, both quoted.
std::string YCopyCommandLine(const std::string& yCopyPath, const std::string& argumentText,
                             const std::string& stubPath);

// Multi-disk setup: copies itself into the temp folder as Y_ and starts
// the copy on the first disk file.
void RunSpanRelaunch();

}  // namespace kv
