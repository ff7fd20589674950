// Whole files (see atomic_file.h).
#include "core/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

namespace {

std::string part_name(const std::string& path)
{
    char host[HOST_NAME_MAX + 1] = "host";
    gethostname(host, sizeof host);
    // gethostname may leave a cut name without a terminator.
    host[HOST_NAME_MAX] = 0;
    return atomic_part_prefix(path) + host + "-" + std::to_string(getpid());
}

bool write_all(int fd, const std::string& bytes)
{
    // write may take fewer bytes than offered, so each round goes on from done; a call interrupted
    // by a signal is repeated.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string atomic_part_prefix(const std::string& path)
{
    return path + ".part-";
}

bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::string part = part_name(path);
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Flushed before the rename, so that after a crash the name does not stand for bytes that
    // never reached the disk.
    const bool written = write_all(fd, bytes) && fsync(fd) == 0;
    // close may overwrite errno, so the reason for a failed write is saved first.
    const int write_errno = errno;
    // close runs in every case, the rename only after a full write and a good close.
    if (close(fd) != 0 || !written || rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : write_errno);
        unlink(part.c_str());
        return false;
    }
    return true;
}
