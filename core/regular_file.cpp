// Opening a regular file to read (see regular_file.h). O_NONBLOCK makes
// open() return at once for a FIFO or a device; it is taken off again once
// the file is known to be regular, where it changes nothing anyway.
#include "core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(const char* path, std::string& error)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat st;
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        refusal = "a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        refusal = "not a regular file (a pipe, a socket or a device)";
    if (refusal) {
        error = refusal;
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
