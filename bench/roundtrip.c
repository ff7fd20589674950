/* One client's round trips, the same loop for every server measured: send a
 * line, wait for the whole reply line, send the next. Several loops, each on
 * a connection of its own, take turns for a number of rounds, so that
 * whatever else the machine does weighs on each alike.
 *   roundtrip ROUNDS SECONDS COUNT PORT LINE [PORT LINE ...]
 * In each round every loop runs for SECONDS, or for COUNT round trips when
 * COUNT is not 0, timed from its first reply. LINE is sent as given with "\n"
 * appended ("\r\n" when it starts with PING, the inline form redis answers).
 * A connection the server closes (a turtle shot down) is made again, and the
 * time that takes is not counted.
 * Prints one line per loop: "<round trips> <seconds>" of each round, then the
 * number of times its connection was made again. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { MAX_LOOPS = 4, MAX_ROUNDS = 100, CONNECT_ATTEMPTS = 200, RETRY_PAUSE_US = 50000 };

struct loop {
    int sock;
    int port;
    long reconnects;
    char line[256];
    size_t len;
    long done[MAX_ROUNDS];
    double took[MAX_ROUNDS];
};

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Reads up to the end of one reply line; 0 when the connection ends first. */
static int reply(int sock)
{
    char buf[4096];
    for (;;) {
        ssize_t n = recv(sock, buf, sizeof buf, 0);
        if (n <= 0)
            return 0;
        if (buf[n - 1] == '\n')
            return 1;
    }
}

static int round_trip(const struct loop* l)
{
    return send(l->sock, l->line, l->len, MSG_NOSIGNAL) == (ssize_t)l->len && reply(l->sock);
}

/* A connection that has answered the loop's line once; -1 when none. */
static int connect_and_ask(struct loop* l)
{
    l->sock = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {0};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)l->port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(l->sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct timeval limit = {10, 0};
    setsockopt(l->sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(l->sock, (struct sockaddr*)&addr, sizeof addr) != 0 || !round_trip(l)) {
        close(l->sock);
        l->sock = -1;
    }
    return l->sock;
}

/* A server may close a new connection at once (a field with no room for the
 * client's turtle yet): connect again until it answers. 0 when it never does. */
static int connect_until_answered(struct loop* l)
{
    for (int attempt = 0; connect_and_ask(l) < 0; attempt++) {
        if (attempt == CONNECT_ATTEMPTS) {
            fprintf(stderr, "roundtrip: no answer from port %d in %d connections\n", l->port, attempt);
            return 0;
        }
        usleep(RETRY_PAUSE_US);
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 6 || (argc - 4) % 2 != 0 || (argc - 4) / 2 > MAX_LOOPS) {
        fprintf(stderr, "usage: roundtrip ROUNDS SECONDS COUNT PORT LINE [PORT LINE ...]\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    double seconds = atof(argv[2]);
    long count = atol(argv[3]);
    int loops = (argc - 4) / 2;
    if (rounds < 1 || rounds > MAX_ROUNDS) {
        fprintf(stderr, "roundtrip: 1 to %d rounds\n", MAX_ROUNDS);
        return 2;
    }
    static struct loop loop[MAX_LOOPS];
    for (int k = 0; k < loops; k++) {
        struct loop* l = &loop[k];
        const char* text = argv[5 + 2 * k];
        snprintf(l->line, sizeof l->line, "%s%s", text, strncmp(text, "PING", 4) == 0 ? "\r\n" : "\n");
        l->len = strlen(l->line);
        l->port = atoi(argv[4 + 2 * k]);
        if (!connect_until_answered(l))
            return 1;
    }
    for (int r = 0; r < rounds; r++) {
        for (int k = 0; k < loops; k++) {
            struct loop* l = &loop[k];
            long done = 0;
            double start = now(), end = start;
            while (count ? done < count : end - start < seconds) {
                if (!round_trip(l)) {
                    double lost = now();
                    close(l->sock);
                    if (!connect_until_answered(l))
                        return 1;
                    l->reconnects++;
                    start += now() - lost;
                    continue;
                }
                done++;
                end = now();
            }
            l->done[r] = done;
            l->took[r] = end - start;
        }
    }
    for (int k = 0; k < loops; k++) {
        for (int r = 0; r < rounds; r++)
            printf("%ld %.6f ", loop[k].done[r], loop[k].took[r]);
        printf("%ld\n", loop[k].reconnects);
        close(loop[k].sock);
    }
    return 0;
}
