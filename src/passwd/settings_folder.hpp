// The folder line of new settings. Renewing the password over settings
// that name the register's folder must not drop the line: the clerks would
// be sent back to whatever folder they start in. So an old file's line is
// kept, unless --folder names the folder anew.
#pragma once

#include <optional>
#include <string>

namespace passwd {

// The folder line for settings written to output (standard output when
// there is none): given, when --folder named one, else the one of the
// plain file at output, if it has one. false, with the reason in error,
// when that file cannot be read or its line could not be read back.
bool folder_for(const std::optional<std::string>& output, const std::optional<std::string>& given,
                std::optional<std::string>& folder, std::string& error);

}  // namespace passwd
