// The small file functions: names in a directory, size, checksum, copy.
#include "qvf/file.h"
#include "qvf_fixtures.h"

#include <gtest/gtest.h>

// Each test gets a fresh temporary directory; in_dir joins a name onto it with a slash.
class FileFunctions : public ::testing::Test {
protected:
    void SetUp() override { dir = test_make_temp_dir("file"); }
    std::string in_dir(const char *name) { return dir + "/" + name; }
    std::string dir;
};

// Bytes are summed as unsigned values, so two 0xff bytes give 510. An empty file and a missing
// file both give 0, so the result cannot tell them apart.
TEST_F(FileFunctions, ChecksumSumsByteValues)
{
    ASSERT_TRUE(test_write_file(in_dir("ff"), std::string("\xff\xff", 2)));
    EXPECT_EQ(qvf_checksum_file(in_dir("ff").c_str()), 510);
    ASSERT_TRUE(test_write_file(in_dir("empty"), ""));
    EXPECT_EQ(qvf_checksum_file(in_dir("empty").c_str()), 0);
    EXPECT_EQ(qvf_checksum_file(in_dir("missing").c_str()), 0);
}

// 70000 * 255 = 17,850,000, which needs more than 16 bits, summed from a file longer than 65536
// bytes.
TEST_F(FileFunctions, ChecksumCountsEveryByteOfALargeFile)
{
    std::string bytes(70000, '\xff');
    ASSERT_TRUE(test_write_file(in_dir("many"), bytes));
    EXPECT_EQ(qvf_checksum_file(in_dir("many").c_str()), 70000 * 255);
}

TEST_F(FileFunctions, SizeIsZeroForMissingFilesAndDirectories)
{
    ASSERT_TRUE(test_write_file(in_dir("five"), "12345"));
    EXPECT_EQ(qvf_file_size(in_dir("five").c_str()), 5);
    EXPECT_EQ(qvf_file_size(in_dir("missing").c_str()), 0);
    EXPECT_EQ(qvf_file_size(dir.c_str()), 0);
}

// The bytes hold a NUL, 0xff and a newline, so a copy that stopped at the NUL or changed line ends
// would differ. A missing source and a destination in a missing directory both give false.
TEST_F(FileFunctions, CopyMakesAByteForByteCopy)
{
    std::string bytes("a\0b\xff\n", 5);
    ASSERT_TRUE(test_write_file(in_dir("src"), bytes));
    EXPECT_TRUE(qvf_copy_file(in_dir("src").c_str(), in_dir("dst").c_str()));
    EXPECT_EQ(test_read_file(in_dir("dst")), bytes);
    EXPECT_FALSE(qvf_copy_file(in_dir("missing").c_str(), in_dir("dst2").c_str()));
    EXPECT_FALSE(qvf_copy_file(in_dir("src").c_str(), in_dir("no/such/dir/x").c_str()));
}

// The name replaces the file part of the path, and the result is written to the buffer and
// returned. When it does not fit in 8 bytes, the buffer keeps its text but is still returned. A
// null path returns null.
TEST_F(FileFunctions, NamesInTheDirectoryOfAPath)
{
    ALLEGRO_PATH *path = al_create_path((dir + "/something.txt").c_str());
    char buffer[1024] = "unchanged";
    EXPECT_EQ(qvf_get_filename(path, "other.png", buffer, sizeof(buffer)), buffer);
    EXPECT_EQ(std::string(buffer), dir + "/other.png");

    char small[8] = "keep";
    EXPECT_EQ(qvf_get_filename(path, "other.png", small, sizeof(small)), small);
    EXPECT_STREQ(small, "keep");
    EXPECT_EQ(qvf_get_filename(nullptr, "x", buffer, sizeof(buffer)), nullptr);

    ALLEGRO_FILE *f = qvf_open_file(path, "opened", "wb");
    ASSERT_NE(f, nullptr);
    al_fputs(f, "hi");
    al_fclose(f);
    EXPECT_EQ(test_read_file(in_dir("opened")), "hi");
    EXPECT_EQ(qvf_open_file(path, "not-there", "rb"), nullptr);
    al_destroy_path(path);
}
