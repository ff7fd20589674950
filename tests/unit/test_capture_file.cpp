/*
 * Checks how a 512 by 512 picture becomes a BMP file on the user's desktop, from the header and
 * pixel order to the choice of folder and file name. Each test runs with HOME set to a new
 * temporary directory and XDG_DESKTOP_DIR unset, so the folder search starts from a known state.
 * The environment belongs to the whole process, so both variables must be put back before another
 * test reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/capture_file.h"

namespace {

// A fresh directory that stands in for the user's home, with the environment
// that names the desktop saved and restored around each test.
class capture_file : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/capture_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        save("HOME", saved_home);
        save("XDG_DESKTOP_DIR", saved_desktop);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DESKTOP_DIR");
    }

    void TearDown() override
    {
        // The environment comes first, since the ASSERT below can leave the function. The path to
        // delete comes from the member, as a test may have unset HOME.
        restore("HOME", saved_home);
        restore("XDG_DESKTOP_DIR", saved_desktop);
        std::string cmd = "rm -rf '" + home + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static void save(const char* name, std::string& into)
    {
        const char* v = std::getenv(name);
        // A lone byte 1 marks a variable that was not set, so that restore() unsets it again and
        // does not set it to an empty value.
        into = v ? v : "\x01";
    }

    static void restore(const char* name, const std::string& from)
    {
        if (from == "\x01")
            unsetenv(name);
        else
            setenv(name, from.c_str(), 1);
    }

    void write_user_dirs(const std::string& text)
    {
        // On a second call in one test mkdir fails because the folder is there, and only the text
        // is replaced. The stream is a temporary, so the file is closed before desktop() reads it.
        mkdir((home + "/.config").c_str(), 0700);
        std::ofstream(home + "/.config/user-dirs.dirs") << text;
    }

    std::string desktop()
    {
        char out[CAPTURE_PATH_SIZE];
        return desktop_folder(out, sizeof out) ? out : "(none)";
    }

    std::string home, saved_home, saved_desktop;
};

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    // Each byte is widened before its shift, as 128 or more shifted by 24 would overflow an int.
    // The bytes 36 00 0C 00 give 0x000C0036 = 786486, which is 54 + 512 * 512 * 3.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(capture_file, header_bytes)
{
    // The filling shows up any byte that bmp_header() leaves unwritten, even where a zero is
    // wanted.
    std::vector<uint8_t> h(BMP_HEADER_BYTES, 0xAA);
    bmp_header(h.data());
    const std::vector<uint8_t> want = {
        'B', 'M', 0x36, 0x00, 0x0C, 0x00, 0, 0, 0, 0, 54, 0, 0, 0,    // file header
        40, 0, 0, 0, 0x00, 0x02, 0, 0, 0x00, 0x02, 0, 0, 1, 0, 24, 0, // size, 512, 512, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(h, want);
    EXPECT_EQ(le32(h, 2), 786486u);
}

TEST_F(capture_file, pixels_are_written_bottom_row_first_as_blue_green_red)
{
    std::vector<uint8_t> rgb(CAPTURE_PIXEL_BYTES);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const std::size_t pixel = i / 3;
        rgb[i] = static_cast<uint8_t>(pixel % 512 / 2);   // red follows x
        rgb[i + 1] = static_cast<uint8_t>(pixel / 512 / 2); // green follows the row from the bottom
        rgb[i + 2] = 200;
    }
    const std::string path = home + "/out.bmp";
    ASSERT_EQ(write_bmp(path.c_str(), rgb.data()), 0);
    const std::vector<uint8_t> file = read_file(path);
    ASSERT_EQ(file.size(), 786486u);
    std::vector<uint8_t> h(BMP_HEADER_BYTES);
    bmp_header(h.data());
    EXPECT_TRUE(std::equal(h.begin(), h.end(), file.begin()));
    // A row takes 512 * 3 = 1536 bytes, a multiple of four, so BMP needs no padding between rows.
    auto pixel_at = [&file](int x, int row) { return file.data() + 54 + row * 1536 + x * 3; };
    // Row 0 of the file is the bottom row; each pixel is blue, green, red.
    EXPECT_EQ(pixel_at(0, 0)[0], 200);
    EXPECT_EQ(pixel_at(0, 0)[1], 0);
    EXPECT_EQ(pixel_at(0, 0)[2], 0);
    EXPECT_EQ(pixel_at(511, 0)[2], 255);
    EXPECT_EQ(pixel_at(100, 300)[1], 150);
    EXPECT_EQ(pixel_at(100, 300)[2], 50);

    // Replaces an existing file, and fails cleanly where it cannot write.
    ASSERT_EQ(write_bmp(path.c_str(), rgb.data()), 0);
    EXPECT_EQ(read_file(path).size(), 786486u);
    EXPECT_EQ(write_bmp((home + "/no/such/dir.bmp").c_str(), rgb.data()), -1);
}

TEST_F(capture_file, a_write_that_fails_midway_leaves_no_part_and_the_earlier_file_whole)
{
    std::vector<uint8_t> earlier(CAPTURE_PIXEL_BYTES, 1), later(CAPTURE_PIXEL_BYTES, 2);
    const std::string path = home + "/out.bmp";
    ASSERT_EQ(write_bmp(path.c_str(), earlier.data()), 0);
    // The file size limit is set in a child so that it does not bind the other tests. With SIGXFSZ
    // ignored, a write past the limit returns an error instead of killing the child.
    pid_t pid = fork();
    if (pid == 0) {
        // As on a full disk: no file may grow past 100 KB.
        rlimit small = {100 * 1024, 100 * 1024};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        _exit(write_bmp(path.c_str(), later.data()) == -1 ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    const std::vector<uint8_t> file = read_file(path);
    ASSERT_EQ(file.size(), 786486u);
    EXPECT_EQ(file.back(), 1);
    struct stat st;
    EXPECT_NE(stat((path + ".part").c_str(), &st), 0);
}

TEST_F(capture_file, desktop_folder_comes_from_the_environment_then_user_dirs_then_home)
{
    // The fallback is returned although no such folder has been made yet.
    EXPECT_EQ(desktop(), home + "/Desktop");
    write_user_dirs("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(desktop(), home + "/Schreibtisch");
    write_user_dirs("XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    EXPECT_EQ(desktop(), "/srv/desk");
    setenv("XDG_DESKTOP_DIR", "/elsewhere", 1);
    EXPECT_EQ(desktop(), "/elsewhere");
    unsetenv("XDG_DESKTOP_DIR");
    // Without HOME there is neither a user-dirs file to find nor a fallback to build.
    unsetenv("HOME");
    EXPECT_EQ(desktop(), "(none)");
}

TEST_F(capture_file, name_carries_the_tick_as_a_signed_number)
{
    char out[CAPTURE_PATH_SIZE];
    ASSERT_TRUE(capture_file_name(out, sizeof out, "/d", 1234));
    EXPECT_STREQ(out, "/d/quorvane-capture-1234.bmp");
    // With all 32 bits set the tick reads as -1, hence the two hyphens.
    ASSERT_TRUE(capture_file_name(out, sizeof out, "/d", 0xFFFFFFFFu));
    EXPECT_STREQ(out, "/d/quorvane-capture--1.bmp");
    char small[16];
    // The name needs 26 bytes with its closing zero, so 16 must be refused, not filled with a cut
    // name.
    EXPECT_FALSE(capture_file_name(small, sizeof small, "/d", 1));
}

TEST_F(capture_file, capture_goes_to_the_desktop_only_when_it_is_a_directory)
{
    std::vector<uint8_t> rgb(CAPTURE_PIXEL_BYTES, 9);
    EXPECT_EQ(capture_to_desktop(77, rgb.data()), -1);  // no Desktop folder yet
    // This would fail if the refused capture had made the folder itself.
    ASSERT_EQ(mkdir((home + "/Desktop").c_str(), 0700), 0);
    EXPECT_EQ(capture_to_desktop(77, rgb.data()), 0);
    EXPECT_EQ(read_file(home + "/Desktop/quorvane-capture-77.bmp").size(), 786486u);
}
