// Text files: writing a text to a file and, through numbered units, copying a file,
// reading lines of any length, and reading the report for the text area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imm {

// Writes text, trimmed of trailing blanks, as one record (its own CR LF line breaks
// kept, one line end after it) to the file of that very name, blanks at its end
// included, replacing the file's content whole or not at all (file_save.h).
// Returns "" or why it could not be written.
std::string writelines(std::string_view name, std::string_view text);

// Copies the input file, opened on unit u, line by line into the output file on a free
// unit; each line is written as a free-format record, which puts one blank in front.
// Both files are closed afterwards and u receives the output unit's number.
std::int64_t readlines(std::int64_t& u, std::string_view input_name, std::string_view output_name);

// Reads the next record of a unit, blank-padded or cut to the length of line, left-adjusted.
// Records starting with "!" and blank ones are skipped, and text from a later "!" on is cut.
// Returns io_ok with the first other record, or the read status.
std::int64_t readline(std::int64_t unit, std::string& line);

namespace readline_utility {

// Reads one line of any length: status 1 with the line, 0 at the end of the file or on
// an error (line and length then hold nothing).
void readline(std::int64_t unit, std::string& line, std::int64_t& status, std::int64_t& length);

}  // namespace readline_utility

// The texts the report text area receives from a file: every line after the first,
// trimmed of trailing blanks and followed by CR LF.
struct TextboxLines {
    std::int64_t status = 0;  // io_ok, or the status of the failed open
    std::vector<std::string> texts;
};

// Reads the file on a free unit (nuunit(100)), creating it when missing.
TextboxLines textbox_lines_from_file(std::string_view name);

}  // namespace imm
