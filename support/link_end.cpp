/*
 * Follows a name through its chain of symbolic links to the first entry that is not a link. Each
 * link is first checked with shared_folder_refusal and then read, and a relative target is joined
 * to the link's own folder. Returns the path reached with an empty reason, or an empty path with
 * the reason.
 */
#include "support/link_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string_view>

#include "support/shared_folder.h"
#include "support/system_reason.h"

namespace imm {

namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

}  // namespace

LinkEnd link_end(const std::string& name) {
    std::filesystem::path path = name;
    for (int links = 0;; ++links) {
        struct stat status{};
        // A missing entry also ends the walk, so a link to a name that does not exist yet returns
        // that name.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {path.string(), ""};
        // By now kMostLinks links have been followed, so this further link is refused with ELOOP.
        if (links == kMostLinks) return {"", system_reason(ELOOP)};
        std::string refused = shared_folder_refusal(path, status.st_uid, "link");
        if (!refused.empty()) return {"", refused};
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return {"", system_reason(errno)};
        // readlink does not say when it cut the target short, so a target that fills the whole
        // buffer counts as too long.
        if (static_cast<std::size_t>(length) == target.size()) return {"", system_reason(ENAMETOOLONG)};
        // An absolute target replaces the folder.
        path = path.parent_path() / std::string_view(target.data(), static_cast<std::size_t>(length));
    }
}

}  // namespace imm
