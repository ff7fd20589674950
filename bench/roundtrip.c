/* One client's round trips, the same loop for every server measured: send a
 * line, wait for the whole reply line, send the next, for a number of seconds
 * or of round trips. Prints "<round trips> <seconds>".
 *   roundtrip PORT LINE SECONDS [COUNT]
 * LINE is sent as given with "\n" appended ("\r\n" when it starts with PING,
 * the inline form redis answers). COUNT, when given and not 0, stops after
 * that many round trips instead of at the time. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: roundtrip PORT LINE SECONDS [COUNT]\n");
        return 2;
    }
    int port = atoi(argv[1]);
    double seconds = atof(argv[3]);
    long count = argc > 4 ? atol(argv[4]) : 0;
    char line[256];
    snprintf(line, sizeof line, "%s%s", argv[2], strncmp(argv[2], "PING", 4) == 0 ? "\r\n" : "\n");
    size_t len = strlen(line);

    int sock = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {0};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, (struct sockaddr*)&addr, sizeof addr) != 0) {
        perror("roundtrip: connect");
        return 1;
    }
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct timeval limit = {10, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    char buf[4096];
    long done = 0;
    double start = now(), end = start;
    while (count ? done < count : end - start < seconds) {
        if (send(sock, line, len, MSG_NOSIGNAL) != (ssize_t)len) {
            perror("roundtrip: send");
            return 1;
        }
        for (;;) {
            ssize_t n = recv(sock, buf, sizeof buf, 0);
            if (n <= 0) {
                fprintf(stderr, "roundtrip: the server stopped answering\n");
                return 1;
            }
            if (buf[n - 1] == '\n')
                break;
        }
        done++;
        end = now();
    }
    printf("%ld %.6f\n", done, end - start);
    close(sock);
    return 0;
}
