#pragma once
// The family's settings file with the rules of the platform's profile functions: section and
// key without regard to case, a missing key reads as the default, a value is cut at 254
// characters, and a write keeps the rest of the file. A value comes back with the blanks
// around it (each caller trims by its own rule). The file is Windows-1252 on disk.

#include "platform/files/files.h"

#include <string>
#include <string_view>

namespace profile {

// The folder where a bare settings file name ("Trivox.INI") is looked for: the environment
// variable TRIVOX_WINDIR, else ~/.config/trivox/. Always ends with "/".
std::string windowsFolder();

// `file` is a bare name (looked for in windowsFolder(), without regard to case) or a path.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file);
// False when the file cannot be written; the result says whether it stands written all the
// same (its folder's flush failed) and why.
files::WriteResult WritePrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view value, std::string_view file);

} // namespace profile
