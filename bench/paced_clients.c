/* Many clients at once, each sending its next command as soon as the reply to
 * the last one has come: with paced commands, one command a frame each.
 *   paced_clients CLIENTS SECONDS PORT LINE [LINE ...]
 * Each client connects, sends the LINEs without a leading '+' once, in order,
 * and then cycles through the LINEs that have one (without it) for SECONDS,
 * timed from the moment every client has sent its first lines. Prints one
 * line: the replies each client got in the timed stretch, then the seconds it
 * took, then the first and the last tick the replies carried. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { MAX_CLIENTS = 64, MAX_LINES = 16, CONNECT_ATTEMPTS = 200, RETRY_PAUSE_US = 50000, WAIT_MS = 10000 };

struct client {
    int sock;
    int next;          /* index into the cycled lines */
    long replies;
    char pending[4096];
    size_t have;
};

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int send_line(int sock, const char* line)
{
    char buf[300];
    int n = snprintf(buf, sizeof buf, "%s\n", line);
    return send(sock, buf, (size_t)n, MSG_NOSIGNAL) == n;
}

/* Reads what has come; the number of whole reply lines in it (the last
 * line's tick into *tick), or -1 when the connection ended. */
static int read_replies(struct client* c, long* tick)
{
    ssize_t n = recv(c->sock, c->pending + c->have, sizeof c->pending - 1 - c->have, 0);
    if (n <= 0)
        return -1;
    c->have += (size_t)n;
    c->pending[c->have] = '\0';
    int lines = 0;
    char* start = c->pending;
    for (char* end; (end = strchr(start, '\n')) != NULL; start = end + 1) {
        *end = '\0';
        const char* at = strstr(start, " @ ");
        if (at)
            *tick = atol(at + 3);
        lines++;
    }
    c->have = strlen(start);
    memmove(c->pending, start, c->have);
    return lines;
}

/* One reply, waited for. */
static int command(struct client* c, const char* line, long* tick)
{
    if (!send_line(c->sock, line))
        return 0;
    struct pollfd p = {c->sock, POLLIN, 0};
    int lines = 0;
    while (lines == 0) {
        if (poll(&p, 1, WAIT_MS) != 1)
            return 0;
        lines = read_replies(c, tick);
        if (lines < 0)
            return 0;
    }
    return 1;
}

static int connect_client(struct client* c, int port)
{
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; attempt++) {
        c->sock = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in addr = {0};
        addr.sin_family = AF_INET;
        addr.sin_port = htons((unsigned short)port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        setsockopt(c->sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        long tick = 0;
        if (connect(c->sock, (struct sockaddr*)&addr, sizeof addr) == 0 && command(c, ".", &tick))
            return 1;
        close(c->sock);
        usleep(RETRY_PAUSE_US);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: paced_clients CLIENTS SECONDS PORT LINE [LINE ...]\n");
        return 2;
    }
    int count = atoi(argv[1]);
    double seconds = atof(argv[2]);
    int port = atoi(argv[3]);
    const char* once[MAX_LINES];
    const char* cycled[MAX_LINES];
    int onces = 0, cycles = 0;
    for (int k = 4; k < argc; k++) {
        if (argv[k][0] == '+' && cycles < MAX_LINES)
            cycled[cycles++] = argv[k] + 1;
        else if (argv[k][0] != '+' && onces < MAX_LINES)
            once[onces++] = argv[k];
    }
    if (count < 1 || count > MAX_CLIENTS || cycles == 0) {
        fprintf(stderr, "paced_clients: 1 to %d clients and at least one +LINE\n", MAX_CLIENTS);
        return 2;
    }
    static struct client clients[MAX_CLIENTS];
    struct pollfd polls[MAX_CLIENTS];
    long tick = 0, first_tick = -1;
    for (int k = 0; k < count; k++) {
        if (!connect_client(&clients[k], port)) {
            fprintf(stderr, "paced_clients: no answer from port %d\n", port);
            return 1;
        }
        for (int i = 0; i < onces; i++)
            if (!command(&clients[k], once[i], &tick)) {
                fprintf(stderr, "paced_clients: no reply to %s\n", once[i]);
                return 1;
            }
        polls[k] = (struct pollfd){clients[k].sock, POLLIN, 0};
    }
    for (int k = 0; k < count; k++)
        if (!send_line(clients[k].sock, cycled[clients[k].next++ % cycles]))
            return 1;
    double start = now(), end = start;
    while (end - start < seconds) {
        if (poll(polls, (nfds_t)count, WAIT_MS) <= 0) {
            fprintf(stderr, "paced_clients: no reply for %d ms\n", WAIT_MS);
            return 1;
        }
        for (int k = 0; k < count; k++) {
            if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            struct client* c = &clients[k];
            int lines = read_replies(c, &tick);
            if (lines < 0) {
                fprintf(stderr, "paced_clients: client %d lost its connection\n", k);
                return 1;
            }
            if (lines == 0)
                continue;
            if (first_tick < 0)
                first_tick = tick;
            c->replies += lines;
            if (!send_line(c->sock, cycled[c->next++ % cycles]))
                return 1;
        }
        end = now();
    }
    for (int k = 0; k < count; k++) {
        printf("%ld ", clients[k].replies);
        close(clients[k].sock);
    }
    printf("%.6f %ld %ld\n", end - start, first_tick, tick);
    return 0;
}
