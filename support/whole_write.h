// Writing bytes whole from the start of an open file, through a write call that
// tests may replace to make it fail.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace imm {

// The call that writes count bytes at the offset, as pwrite does.
using WriteCall = ssize_t (*)(int descriptor, const void* bytes, std::size_t count, off_t offset);

struct WholeWrite {
    std::size_t written = 0;  // bytes written from the start
    int error = 0;            // the errno of the failed write; 0 when all were written
};

// Writes the bytes at the start of the file, again after a short write or an
// interrupted one.
WholeWrite write_whole(int descriptor, std::string_view bytes, WriteCall write);

}  // namespace imm
