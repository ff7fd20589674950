// Secrets (see secrets.h): made from getrandom, read from the first line of
// a regular file, and compared in constant time.
#include "core/secrets.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::string_view SYMBOLS = "23456789abcdefghijkmnpqrstuvwxyz";
constexpr int GROUP = 4;
static_assert(SYMBOLS.size() == 32);

// getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from `got` until the buffer is full; any other failure gives false.
bool random_bytes(uint8_t* out, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}
} // namespace

std::string secret_make(int groups)
{
    std::string out;
    for (int g = 0; g < groups; g++) {
        std::array<uint8_t, GROUP> bytes{};
        // A failure in a later group also discards the groups already made, so a caller never gets
        // a shortened secret.
        if (!random_bytes(bytes.data(), bytes.size()))
            return {};
        if (g > 0)
            out += '-';
        // A byte of 200 gives 200 % 32 = 8, the symbol 'a'.
        for (uint8_t b : bytes)
            out += SYMBOLS[b % SYMBOLS.size()]; // 256 is a multiple of 32: no bias
    }
    return out;
}

bool secret_equal(std::string_view given, std::string_view secret)
{
    // Every byte of the longer one is looked at whatever the others hold.
    const std::size_t n = given.size() > secret.size() ? given.size() : secret.size();
    // Unequal lengths must count by themselves: the shorter text is padded with zeros below, so
    // one that differs only by trailing zero bytes would otherwise compare equal.
    unsigned difference = given.size() == secret.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; i++) {
        const unsigned a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        const unsigned b = i < secret.size() ? static_cast<unsigned char>(secret[i]) : 0u;
        // Differences are gathered without leaving the loop; an early return would show in its
        // time how many leading bytes were right.
        difference |= a ^ b;
    }
    return difference == 0;
}

bool secret_valid(std::string_view text, std::string& error)
{
    if (text.empty() || text.size() > SECRET_MAX) {
        error = "must be 1 to " + std::to_string(SECRET_MAX) + " characters";
        return false;
    }
    for (char c : text) {
        // Bytes above 127 are refused whether char is signed (negative, so below the blank) or
        // unsigned (above '~').
        if (c <= ' ' || c > '~' || c == ';') {
            error = "may hold only printable ASCII characters, no blanks and no ';'";
            return false;
        }
    }
    return true;
}

bool secret_from_file(const char* path, std::string& out, std::string& error)
{
    // Not blocking: a FIFO or a device is refused, not waited on.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat about {};
    if (fd < 0 || fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        error = std::string("cannot read ") + path + ": " + (fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0)
            close(fd);
        return false;
    }
    // Room for the longest secret and "\r\n". A longer first line still leaves at least 129
    // characters after the trimming, so secret_valid refuses it instead of a cut-off secret being
    // accepted.
    std::array<char, SECRET_MAX + 2> bytes{};
    const ssize_t n = read(fd, bytes.data(), bytes.size());
    close(fd);
    // A failed read and an empty file both become an empty line, which secret_valid refuses.
    std::string_view line(bytes.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::string why;
    if (!secret_valid(line, why)) {
        error = std::string("the first line of ") + path + " " + why;
        return false;
    }
    out = line;
    return true;
}
