/*
 * Tests the text-file helpers and the time stamp. writelines replaces a file with text.
 * textbox_lines_from_file turns a report into CRLF-ended lines after its first line. readlines
 * copies a file as free-format records through numbered units. readline reads records of any
 * length, or fixed-width records past comments and blanks. Each fixture test works in its own
 * temporary folder, made in SetUp and removed whole in TearDown. The unit tests open, use and
 * close their units on the shared UnitTable in that order.
 */
#include "support/text_files.h"

#include <gtest/gtest.h>

#include "tests/file_contents.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/time_stamp.h"
#include "support/unit_files.h"
#include "support/unit_table.h"

namespace imm {
namespace {

namespace fs = std::filesystem;

class TextFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so that different tests and
        // parallel runs never share files.
        dir_ = fs::temp_directory_path() / ("sorvek_text_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static void write_file(const std::string& file, const std::string& text) { test::write_file(file, text); }
    static std::string read_file(const std::string& file) { return test::read_file(file); }
    fs::path dir_;
};

TEST_F(TextFilesTest, WriteLinesReplacesTheFileWithTheText) {
    write_file(path("saved.txt"), "an older and longer content\nof two lines\n");
    // Trailing blanks of the last line are dropped and a line end is added, while the inner "\r\n"
    // stays as written; the older, longer content leaves no tail behind.
    EXPECT_EQ(writelines(path("saved.txt"), "line 1\r\nline 2   "), "");
    EXPECT_EQ(read_file(path("saved.txt")), "line 1\r\nline 2\n");
}

TEST_F(TextFilesTest, TextboxLinesSkipTheFirstLineAndKeepLongLines) {
    const std::string long_line(150, 'y');
    const std::string line99(99, 'z');
    // "head line" is skipped. "  first   " loses its trailing blanks but keeps its leading ones.
    // The 150-character line shows no cut at 99 or 100 characters, and the last line has no line
    // end of its own.
    write_file(path("report.out"), "head line\n  first   \n\n" + line99 + "\n" + long_line + "\r\nend");
    const TextboxLines lines = textbox_lines_from_file(path("report.out"));
    EXPECT_EQ(lines.status, io_ok);
    ASSERT_EQ(lines.texts.size(), 5u);
    EXPECT_EQ(lines.texts[0], "  first\r\n");
    EXPECT_EQ(lines.texts[1], "\r\n");
    EXPECT_EQ(lines.texts[2], line99 + "\r\n");
    EXPECT_EQ(lines.texts[3], long_line + "\r\n");
    EXPECT_EQ(lines.texts[4], "end\r\n");
    // The reader closes the file it opened.
    EXPECT_FALSE(file_open_by_name(path("report.out")));

    write_file(path("one.out"), "only line\n");
    // A one-line file yields no lines, since that line is the one skipped.
    EXPECT_TRUE(textbox_lines_from_file(path("one.out")).texts.empty());
}

TEST_F(TextFilesTest, TextboxLinesWhileTheFileIsOpenForAppending) {
    write_file(path("report.out"), "head\nbody\n");
    auto& table = UnitTable::instance();
    // Reading still works while another unit holds the report open for appending. The appended
    // record then lands after the existing text, ending with a line end.
    const std::int64_t append_unit = nuunit(100);
    ASSERT_EQ(table.open(append_unit, path("report.out"), OpenMode::append), io_ok);
    const TextboxLines lines = textbox_lines_from_file(path("report.out"));
    EXPECT_EQ(lines.status, io_ok);
    ASSERT_EQ(lines.texts.size(), 1u);
    EXPECT_EQ(lines.texts[0], "body\r\n");
    EXPECT_EQ(table.write_record(append_unit, "   Results written to R.OUT"), io_ok);
    table.close(append_unit);
    EXPECT_EQ(read_file(path("report.out")), "head\nbody\n   Results written to R.OUT\n");
}

TEST_F(TextFilesTest, TextboxLinesReportAnOpenFailure) {
    const TextboxLines lines = textbox_lines_from_file(path("missing_folder/report.out"));
    EXPECT_EQ(lines.status, io_open_failed);
    EXPECT_TRUE(lines.texts.empty());
}

TEST_F(TextFilesTest, ReadLinesCopiesAsFreeFormatRecords) {
    write_file(path("in.txt"), "alpha\n\n" + std::string(25, 'b') + "\nlast");
    std::int64_t unit = 50;
    EXPECT_EQ(readlines(unit, path("in.txt"), path("out.txt")), io_ok);
    // The unit passed in comes back as 100, and neither 50 nor 100 is left open. Each record is
    // written with one leading blank, so an empty line becomes a single blank.
    EXPECT_EQ(unit, 100);
    EXPECT_EQ(read_file(path("out.txt")), " alpha\n \n " + std::string(25, 'b') + "\n last\n");
    EXPECT_FALSE(file_open_by_unit(50));
    EXPECT_FALSE(file_open_by_unit(100));
    unit = 50;
    // A missing input gives io_no_file and still leaves unit 100 closed.
    EXPECT_EQ(readlines(unit, path("missing.txt"), path("out2.txt")), io_no_file);
    EXPECT_FALSE(file_open_by_unit(100));
}

TEST_F(TextFilesTest, ReadLineOfAnyLength) {
    const std::string long_line(1234, 'q');
    write_file(path("in.txt"), long_line + "\nshort\n");
    auto& table = UnitTable::instance();
    ASSERT_EQ(table.open(60, path("in.txt"), OpenMode::existing), io_ok);
    std::string line;
    std::int64_t status = -7;
    std::int64_t length = -7;
    // A line read gives status 1 and its full length, here 1234; at the end of the file, status
    // and length both become 0.
    readline_utility::readline(60, line, status, length);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(length, 1234);
    EXPECT_EQ(line, long_line);
    readline_utility::readline(60, line, status, length);
    EXPECT_EQ(line, "short");
    readline_utility::readline(60, line, status, length);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(length, 0);
    table.close(60);
}

TEST_F(TextFilesTest, ReadLineSkipsCommentsAndBlankRecords) {
    write_file(path("in.txt"), "! heading\n   \n   ! indented note\n  value 1 ! note\nnext\n");
    auto& table = UnitTable::instance();
    ASSERT_EQ(table.open(61, path("in.txt"), OpenMode::existing), io_ok);
    // The line's 12 blanks set the width readline fills. "value 1 ! note" loses its comment and is
    // padded: 7 characters plus 5 blanks. Lines beginning with "!" after blanks, and all-blank
    // lines, are skipped.
    std::string line(12, ' ');
    EXPECT_EQ(readline(61, line), io_ok);
    EXPECT_EQ(line, "value 1     ");
    EXPECT_EQ(readline(61, line), io_ok);
    EXPECT_EQ(line, "next        ");
    EXPECT_EQ(readline(61, line), io_end);
    table.close(61);
}

TEST(TimeStamp, EnglishLayoutPaddedToThirty) {
    std::tm when{};
    // Year counts from 1900 and month from 0, so 11 is December. The weekday name follows tm_wday
    // as given, and a one-digit day is padded with a blank.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 8;
    when.tm_wday = 2;
    when.tm_hour = 19;
    when.tm_min = 32;
    when.tm_sec = 4;
    EXPECT_EQ(time_stamp_text(when), "Tue Dec  8 19:32:04 2026      ");
    when.tm_mday = 28;
    when.tm_wday = 1;
    when.tm_mon = 0;
    when.tm_hour = 0;
    EXPECT_EQ(time_stamp_text(when), "Mon Jan 28 00:32:04 2026      ");
    // The current stamp is checked only at positions that do not depend on the date: its width,
    // the six padding blanks and two separators.
    const std::string now = time();
    EXPECT_EQ(now.size(), 30u);
    EXPECT_EQ(now.substr(24), "      ");
    EXPECT_EQ(now[3], ' ');
    EXPECT_EQ(now[13], ':');
}

}  // namespace
}  // namespace imm
