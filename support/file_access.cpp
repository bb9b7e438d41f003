#include "support/file_access.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string_view>

namespace imm {

namespace {

// The extended attributes that hold a file's access-control list and the
// default list of a folder's new files: a version of 4 bytes, then entries of
// 8 bytes, each a tag and permissions of 2 bytes and an id of 4, little-endian.
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";
constexpr std::size_t kListHead = 4;
constexpr std::size_t kListEntry = 8;
constexpr std::size_t kPermissions = 2;  // offset in an entry
enum ListTag : unsigned { kOwnerEntry = 0x01, kGroupEntry = 0x04, kMaskEntry = 0x10, kOthersEntry = 0x20 };
// A list of the owner's, the group's and the others' entries alone is no more
// than permission bits, and the system keeps none.
constexpr std::size_t kBaseEntries = 3;

constexpr mode_t kCreateMode = 0666;

struct FileAccess {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;   // the permission, set-user-ID, set-group-ID and sticky bits
    std::string list;  // the access-control list as its attribute holds it; "" for none
    bool operator==(const FileAccess&) const = default;
};

// An extended attribute read by get(buffer, size), as getxattr reads one; one
// that is missing, or that the file system does not keep, reads as "".
// Returns 0 or the errno.
template <typename Get>
int read_attribute(const Get& get, std::string& value) {
    for (;;) {
        value.clear();
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = get(value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return 0;
        }
        if (errno != ERANGE && errno != ENODATA) return errno;  // else it changed in between
    }
}

int read_access(int descriptor, FileAccess& access) {
    struct stat status{};
    if (::fstat(descriptor, &status) != 0) return errno;
    access = {status.st_uid, status.st_gid, status.st_mode & 07777, ""};
    return read_attribute(
        [descriptor](void* value, std::size_t size) { return ::fgetxattr(descriptor, kAccessList, value, size); },
        access.list);
}

// The umask as the system reports it; else read by setting it and back, which
// a file created by another thread at that moment would not get.
mode_t process_umask() {
    constexpr std::string_view kField = "Umask:";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        const std::size_t start = line.find_first_not_of(" \t", kField.size());
        mode_t mask = 0;
        if (line.starts_with(kField) && start != std::string::npos &&
            std::from_chars(line.data() + start, line.data() + line.size(), mask, 8).ec == std::errc{}) {
            return mask;
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What a file created with mode 0666 gets from the folder's default list: the
// list, with the owner's, the others' and the mask's (without a mask, the
// group's) permissions limited by the mode, and the permission bits those make.
int created_from_default(std::string list, FileAccess& access) {
    std::size_t group_class = 0;  // the entry that the group bits show
    mode_t mode = 0;
    const auto limit = [&](std::size_t entry, int shift) {
        char& permissions = list[entry + kPermissions];
        permissions = static_cast<char>(static_cast<unsigned char>(permissions) & (kCreateMode >> shift & 07));
        mode |= static_cast<mode_t>(static_cast<unsigned char>(permissions)) << shift;
    };
    for (std::size_t entry = kListHead; entry + kListEntry <= list.size(); entry += kListEntry) {
        const unsigned tag = static_cast<unsigned char>(list[entry]) | static_cast<unsigned char>(list[entry + 1]) << 8;
        if (tag == kOwnerEntry) limit(entry, 6);
        if (tag == kOthersEntry) limit(entry, 0);
        if (tag == kMaskEntry || (tag == kGroupEntry && group_class == 0)) group_class = entry;
    }
    if (group_class == 0) return EINVAL;
    limit(group_class, 3);
    access.mode = mode;
    access.list = (list.size() - kListHead) / kListEntry > kBaseEntries ? list : "";
    return 0;
}

// The access the file open at descriptor is to have on replacing the target.
int wanted_access(int descriptor, const std::string& target, const std::string& folder, FileAccess& access) {
    struct stat status{};
    if (::lstat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        access = {status.st_uid, status.st_gid, status.st_mode & 07777, ""};
        return read_attribute(
            [&](void* value, std::size_t size) { return ::lgetxattr(target.c_str(), kAccessList, value, size); },
            access.list);
    }
    // A new file is the user's, of the group that the folder gives its files.
    if (::fstat(descriptor, &status) != 0) return errno;
    access = {status.st_uid, status.st_gid, kCreateMode & ~process_umask(), ""};
    std::string defaults;
    const int error = read_attribute(
        [&](void* value, std::size_t size) { return ::getxattr(folder.c_str(), kDefaultList, value, size); },
        defaults);
    return error != 0 || defaults.empty() ? error : created_from_default(defaults, access);
}

}  // namespace

int take_over_access(int descriptor, const std::string& target, const std::string& folder) {
    FileAccess wanted;
    FileAccess now;
    int error = wanted_access(descriptor, target, folder, wanted);
    if (error == 0) error = read_access(descriptor, now);
    // The owner and group first, as changing them may clear the set-group-ID
    // bit; the list last, as the permission bits rewrite its mask.
    if (error == 0 && (now.owner != wanted.owner || now.group != wanted.group) &&
        ::fchown(descriptor, wanted.owner, wanted.group) != 0) {
        error = errno;
    }
    if (error == 0 && ::fchmod(descriptor, wanted.mode) != 0) error = errno;
    if (error == 0 && !wanted.list.empty() &&
        ::fsetxattr(descriptor, kAccessList, wanted.list.data(), wanted.list.size(), 0) != 0) {
        error = errno;
    }
    if (error == 0 && wanted.list.empty() && !now.list.empty() && ::fremovexattr(descriptor, kAccessList) != 0) {
        error = errno;
    }
    if (error == 0) error = read_access(descriptor, now);
    return error != 0 ? error : now == wanted ? 0 : EPERM;
}

}  // namespace imm
