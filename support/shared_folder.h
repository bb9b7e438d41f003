// Sticky folders that everyone may write to, such as /tmp, where anyone may put
// a link or a file under a name that someone else will use.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace imm {

// Why the entry (kind "link" or "file") of the given owner must not be used, or
// "": in a sticky folder that everyone may write to, only the effective user's
// own entries and those of the folder's owner are trusted, whatever the system's
// own fs.protected_symlinks and fs.protected_regular settings.
std::string shared_folder_refusal(const std::filesystem::path& entry, uid_t owner, std::string_view kind);

}  // namespace imm
