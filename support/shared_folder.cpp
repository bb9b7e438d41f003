/*
 * Decides whether an entry may be used, given its owner. It is refused only when the owner is
 * neither the effective user nor the folder's owner, and the folder is both sticky and writable by
 * others.
 */
#include "support/shared_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/system_reason.h"

namespace imm {

std::string shared_folder_refusal(const std::filesystem::path& entry, uid_t owner, std::string_view kind) {
    if (owner == ::geteuid()) return "";
    const std::filesystem::path parent = entry.parent_path();
    struct stat folder{};
    // An empty parent means a bare name, which lies in the current folder.
    if (::stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) return system_reason(errno);
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    // Both bits are needed: a folder of mode 1777 refuses a stranger's entry, while one of mode
    // 0777 accepts it.
    if ((folder.st_mode & kShared) != kShared || folder.st_uid == owner) return "";
    return system_reason(EPERM) + ": the " + std::string(kind) + " " + entry.string() +
           " in a shared folder belongs to another user";
}

}  // namespace imm
