#include "support/file_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "support/text_files.h"
#include "tests/file_contents.h"
#include "tests/file_size_limit.h"
#include "tests/unprivileged_user.h"

namespace imm {
namespace {

namespace fs = std::filesystem;

// A write that fails with an input/output error once `left` more bytes are
// written: that time only, or also every time after it. The writes after a
// failure may leave the file open for reading only, so that it cannot be cut.
struct WriteFault {
    std::size_t left = SIZE_MAX;
    bool lasting = false;
    bool then_read_only = false;
};
WriteFault fault;
mode_t writing_mode = 0;  // of the file last written to

ssize_t faulty_write(int descriptor, const void* bytes, std::size_t count, off_t offset) {
    struct stat file{};
    writing_mode = ::fstat(descriptor, &file) == 0 ? file.st_mode & 07777 : 0;
    if (fault.left > 0) {
        const ssize_t written = ::pwrite(descriptor, bytes, std::min(count, fault.left), offset);
        if (written > 0 && fault.left != SIZE_MAX) fault.left -= static_cast<std::size_t>(written);
        if (fault.then_read_only && fault.left == SIZE_MAX) {
            const int reading = ::open(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY);
            ::dup2(reading, descriptor);
            ::close(reading);
        }
        return written;
    }
    if (!fault.lasting) fault.left = SIZE_MAX;
    errno = EIO;
    return -1;
}

// Owner, group, permission bits and access-control list of the file at name.
using Access = std::tuple<uid_t, gid_t, mode_t, std::string>;
Access access_of(const std::string& name) {
    struct stat status{};
    std::string list(256, '\0');
    list.resize(static_cast<std::size_t>(
        std::max<ssize_t>(::getxattr(name.c_str(), "system.posix_acl_access", list.data(), list.size()), 0)));
    return ::stat(name.c_str(), &status) == 0 ? Access{status.st_uid, status.st_gid, status.st_mode & 07777, list}
                                              : Access{};
}

// Where the bytes land or why not: through links, into what is no regular file, in a
// sticky folder that everyone may write to (its owner, user 1, owns a file and a link
// there, user 2 the others), in a folder that takes no new file, past a file-size
// limit, with long names, with writes that fail, into files of another owner or
// group or with an access-control list, which they keep, and into a folder with a
// default list for new files. As a user whom permissions bind.
TEST(FileSave, WholeOrNotAtAllAndNothingBesideTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("sorvek_save_" + std::to_string(::getpid()));
    const auto path = [&](const std::string& name) { return (dir / name).string(); };
    const auto content = [](const std::string& file) {  // what a regular file at the name holds; a large one, its size
        std::error_code no_file;
        if (!fs::is_regular_file(file, no_file)) return std::string();
        return fs::file_size(file) > 100000 ? std::to_string(fs::file_size(file)) : test::read_file(file);
    };
    const mode_t umask_before = ::umask(022);
    fs::remove_all(dir);
    for (const char* folder : {"open", "shared", "shut", "inherit"}) fs::create_directories(dir / folder);
    const std::string longest(255, 'n');
    for (const char* name : {"open/old", "open/target", "shared/others", "shared/owners", "shut/old", "shut/spoilt",
                             "shut/linked", "shut/cut", "shut/huge", "open/results", "open/private", "open/grouped",
                             "open/acl", "open/foreign_group", "open/foreign_owner", "inherit/plain"}) {
        test::write_file(dir / name, "an older text of " + std::string(name));
    }
    fs::resize_file(dir / "shut/huge", (std::uintmax_t{256} << 20) + 1);
    test::write_file(dir / "open" / longest, "an older text");
    test::write_file(dir / "shut/long", std::string(3000, 'o'));
    ASSERT_EQ(::mkfifo(path("open/fifo").c_str(), 0666), 0);
    for (const auto& [link, target] : {std::pair<std::string, std::string>{"open/null", "/dev/null"},
                                       {"shared/own", "../open/target"}, {"shared/owners_link", "../open/target"},
                                       {"shared/planted", "../open/old"}, {"relative", "open/target"},
                                       {"chain", path("relative")}, {"dangling", "open/made"}, {"loop_a", "loop_b"},
                                       {"loop_b", "loop_a"}, {"open/into_shut", "../shut/linked"}}) {
        fs::create_symlink(target, dir / link);
    }
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    for (const auto& [file, mode] :
         {std::pair<const char*, mode_t>{"shared/others", 0666}, {"shared/owners", 0666}, {"open/private", 0640},
          {"open/grouped", 0660}, {"open/acl", 0660}, {"open/foreign_group", 0666}, {"open/foreign_owner", 0666},
          {"inherit/plain", 0640}}) {
        fs::permissions(path(file), fs::perms(mode));
    }
    // Access-control lists as their attribute holds them: user 1 may read and write the
    // file (user::rw- user:1:rw- group::--- mask::rw- other::---) and, by the folder's
    // default, its new files (the same with group::r-- and other::r--).
    using namespace std::string_literals;
    const std::string list = "\2\0\0\0\1\0\6\0\377\377\377\377\2\0\6\0\1\0\0\0\4\0\0\0\377\377\377\377"
                             "\20\0\6\0\377\377\377\377\40\0\0\0\377\377\377\377"s;
    std::string defaults = list;
    defaults[22] = defaults[38] = 4;
    const bool lists =
        ::setxattr(path("open/acl").c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0 &&
        ::setxattr(path("inherit").c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0) == 0;
    ::close(::open(path("inherit/made").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));  // as a new file is made
    const bool shared = ::geteuid() == 0;  // only root gives files away
    const uid_t user = shared ? test::kNobody : ::geteuid();
    const gid_t group = shared ? test::kNobody : ::getegid();
    const gid_t second = shared ? test::kNobodysSecondGroup : group;
    for (const auto& [entry, owner, owners_group] :
         {std::tuple<const char*, uid_t, gid_t>{"shared", 1, 1}, {"shared/owners", 1, 1}, {"shared/owners_link", 1, 1},
          {"shared/others", 2, 2}, {"shared/planted", 2, 2}, {"open/grouped", user, second},
          {"open/foreign_group", user, 0}, {"open/foreign_owner", 2, group}, {"inherit/made", user, group}}) {
        ::lchown(path(entry).c_str(), owner, owners_group);
    }
    if (!shared || !lists) std::printf("[  SKIPPED ] saves into files of other users and groups (only root makes them) "
                                       "or with access-control lists (where the file system keeps them)\n");
    fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    const auto refused = [&](const std::string& kind, const std::string& name) {
        return shared ? "Operation not permitted: the " + kind + " " + path(name) +
                            " in a shared folder belongs to another user" : "";
    };
    struct Case {
        std::string chosen;
        std::string reason = {};  // "": the file at the end of the name holds the bytes; else it is as it was
        WriteFault fault = {};
        rlim_t limit = RLIM_INFINITY;
        mode_t writing_mode = 0;       // of the file last written to, where given: 0600 for a temporary file
        std::optional<Access> access = {};  // who may then use the file, where given
        bool as_text = false;          // saved by Save Results, with a line end after the text
    };
    const std::string part = "Input/output error; the file now holds only part of the new content";
    const std::string whole = "Input/output error; the file holds its old content whole, followed by 1975 more bytes";
    const mode_t in_place = shared ? 0666 : 0600;
    const Case cases[] = {
        {"open/fifo", "not a regular file"}, {"open/null", "not a regular file"},
        {"shared/others", refused("file", "shared/others")}, {"shared/owners", ""},
        {"shared/own", ""}, {"shared/owners_link", ""}, {"shared/planted", refused("link", "shared/planted")},
        {"relative", ""}, {"chain", ""}, {"dangling", ""}, {"loop_a", "Too many levels of symbolic links"},
        {"open/into_shut", ""},
        {"shut/new", "no new file can be made in the folder " + path("shut") + ": Permission denied"},
        {"no_folder/new", "no new file can be made in the folder " + path("no_folder") + ": No such file or directory"},
        {"open/old", "File too large", {}, 1000}, {"shut/old", "File too large", {}, 1000},
        {"shut/long", "File too large", {}, 1000},
        {"open/old", "Input/output error", {10, false}}, {"shut/old", "Input/output error", {0, true}},
        {"shut/old", "Input/output error", {10, false}}, {"shut/spoilt", part, {10, true}},
        {"open/" + longest, ""}, {"open/" + std::string(255, 'w'), ""},
        {"shut/cut", whole, {10, false, true}},  // 2000 bytes over 25
        {"shut/huge", "the file cannot be replaced, and 268435457 bytes are too many to hold in memory while it is "
                      "written in its place"},
        {"open/private", "", {}, RLIM_INFINITY, 0600, Access{user, group, 0640, ""}},
        {"open/new", "", {}, RLIM_INFINITY, 0600, Access{user, group, 0644, ""}},
        {"open/grouped", "", {}, RLIM_INFINITY, 0600, Access{user, second, 0660, ""}},
        {"open/foreign_group", "", {}, RLIM_INFINITY, in_place, Access{user, shared ? 0 : group, 0666, ""}},
        {"open/foreign_owner", "", {}, RLIM_INFINITY, in_place, Access{shared ? 2 : user, group, 0666, ""}},
        {"open/acl", "", {}, RLIM_INFINITY, 0600, Access{user, group, 0660, lists ? list : ""}},
        {"inherit/plain", "", {}, RLIM_INFINITY, 0600, Access{user, group, 0640, ""}},
        {"inherit/new", "", {}, RLIM_INFINITY, 0600, access_of(path("inherit/made"))},
        {.chosen = "open/results ", .as_text = true},
    };
    const std::string bytes(2000, 'x');
    test::run_unprivileged(dir, [&] {
        for (const Case& c : cases) {
            const std::string before = content(path(c.chosen));
            fault = c.fault;
            const test::FileSizeLimit limit(c.limit);
            EXPECT_EQ(c.as_text ? writelines(path(c.chosen), bytes) : save_file(path(c.chosen), bytes, faulty_write),
                      c.reason) << c.chosen;
            const std::string after = content(path(c.chosen));
            const std::string expected = c.reason.empty() ? bytes + (c.as_text ? "\n" : "")
                                         : c.reason == part ? bytes.substr(0, 10) : before;
            EXPECT_TRUE(c.reason == part || c.reason == whole ? after.starts_with(expected) : after == expected)
                << c.chosen;
            EXPECT_TRUE(c.writing_mode == 0 || writing_mode == c.writing_mode) << c.chosen << " " << writing_mode;
            EXPECT_TRUE(!c.access || access_of(path(c.chosen)) == *c.access) << c.chosen;
        }
    });
    EXPECT_EQ(content(path("open/results")), "an older text of open/results");
    EXPECT_EQ(fs::status(dir / "open/fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    struct stat owners{};  // written in its place
    EXPECT_TRUE(::stat(path("shared/owners").c_str(), &owners) == 0 && owners.st_uid == (shared ? 1 : ::getuid()));
    for (const char* link : {"open/null", "shared/own", "relative", "chain", "dangling"}) {
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    }
    // Nothing beside the files: the old ones, the FIFO, the links and the new files.
    for (const auto& [folder, entries] :
         {std::pair<const char*, int>{"open", 16}, {"shared", 5}, {"shut", 6}, {"inherit", 3}}) {
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), {}), entries) << folder;
    }
    fs::permissions(dir / "shut", fs::perms::owner_all);
    fs::remove_all(dir);
    ::umask(umask_before);
}

}  // namespace
}  // namespace imm
