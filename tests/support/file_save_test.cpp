#include "support/file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/file_contents.h"
#include "tests/file_size_limit.h"
#include "tests/unprivileged_user.h"

namespace imm {
namespace {

namespace fs = std::filesystem;

// A write that fails with an input/output error once `left` more bytes are
// written: that time only, or also every time after it.
struct WriteFault {
    std::size_t left = SIZE_MAX;
    bool lasting = false;
};
WriteFault fault;

ssize_t faulty_write(int descriptor, const void* bytes, std::size_t count, off_t offset) {
    if (fault.left > 0) {
        const ssize_t written = ::pwrite(descriptor, bytes, std::min(count, fault.left), offset);
        if (written > 0 && fault.left != SIZE_MAX) fault.left -= static_cast<std::size_t>(written);
        return written;
    }
    if (!fault.lasting) fault.left = SIZE_MAX;
    errno = EIO;
    return -1;
}

// Where the bytes land or why not: through links, into what is no regular file, in a
// sticky folder that everyone may write to (its owner, user 1, owns a file and a link
// there, user 2 the others), in a folder that takes no new file, past a file-size
// limit, with long names and with writes that fail. As a user whom permissions bind.
TEST(FileSave, WholeOrNotAtAllAndNothingBesideTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("sorvek_save_" + std::to_string(::getpid()));
    const auto path = [&](const std::string& name) { return (dir / name).string(); };
    const auto content = [](const std::string& file) {  // what a regular file at the name holds
        std::error_code no_file;
        return fs::is_regular_file(file, no_file) ? test::read_file(file) : "";
    };
    fs::remove_all(dir);
    for (const char* folder : {"open", "shared", "shut"}) fs::create_directories(dir / folder);
    const std::string longest(255, 'n');
    for (const char* name : {"open/old", "open/target", "shared/others", "shared/owners", "shut/old", "shut/spoilt",
                             "shut/linked"}) {
        test::write_file(dir / name, "an older text of " + std::string(name));
    }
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
    for (const char* file : {"shared/others", "shared/owners"}) fs::permissions(path(file), fs::perms(0666));
    for (const auto& [entry, owner] : {std::pair<const char*, uid_t>{"shared", 1}, {"shared/owners", 1},
                                       {"shared/owners_link", 1}, {"shared/others", 2}, {"shared/planted", 2}}) {
        ::lchown(path(entry).c_str(), owner, owner);
    }
    fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    const bool shared = ::geteuid() == 0;  // only root gives files away
    const auto refused = [&](const std::string& kind, const std::string& name) {
        return shared ? "Operation not permitted: the " + kind + " " + path(name) +
                            " in a shared folder belongs to another user" : "";
    };
    struct Case {
        std::string chosen;
        std::string reason;  // "": the file at the end of the name holds the bytes; else it is as it was
        WriteFault fault = {};
        rlim_t limit = RLIM_INFINITY;
    };
    const std::string part = "Input/output error; the file now holds only part of the new content";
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
    };
    const std::string bytes(2000, 'x');
    test::run_unprivileged(dir, [&] {
        for (const Case& c : cases) {
            const std::string before = content(path(c.chosen));
            fault = c.fault;
            const test::FileSizeLimit limit(c.limit);
            EXPECT_EQ(save_file(path(c.chosen), bytes, faulty_write), c.reason) << c.chosen;
            const std::string after = content(path(c.chosen));
            EXPECT_TRUE(c.reason == part ? after.starts_with(bytes.substr(0, 10))
                                         : after == (c.reason.empty() ? bytes : before)) << c.chosen;
        }
    });
    EXPECT_EQ(fs::status(dir / "open/fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    struct stat owners{};  // written in its place
    EXPECT_TRUE(::stat(path("shared/owners").c_str(), &owners) == 0 && owners.st_uid == (shared ? 1 : ::getuid()));
    for (const char* link : {"open/null", "shared/own", "relative", "chain", "dangling"}) {
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    }
    // Nothing beside the files: the old ones, the FIFO, the links and the two new files.
    for (const auto& [folder, entries] : {std::pair<const char*, int>{"open", 8}, {"shared", 5}, {"shut", 4}}) {
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), {}), entries) << folder;
    }
    fs::permissions(dir / "shut", fs::perms::owner_all);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace imm
