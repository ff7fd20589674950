/* quorvane_client.h: a client for Quorvane's turtle server in one header,
 * over POSIX sockets, for C99 and later. Include it first (it asks for the
 * POSIX interfaces) and compile as usual:
 *
 *     #include "quorvane_client.h"
 *     qv_client *c = qv_connect(NULL, 0);          // QUORVANE_HOST/PORT, else 127.0.0.1:2222
 *     qv_reply r;
 *     if (c && qv_command(c, "F 100", &r) == 0 && r.ok) ...
 *     qv_close(c);
 *
 * qv_command sends one command line and waits for its reply line, so the
 * replies can never get out of step. The helpers below wrap the common
 * commands and answer QV_DONE (0), QV_REFUSED (1: the server said ERR) or
 * QV_CLOSED (-1: the connection has ended: the turtle died, the operator
 * removed it, or the program stopped). Every function is static inline, so
 * the header can be included in several files of one program, in C or C++.
 */
#ifndef QUORVANE_CLIENT_H
#define QUORVANE_CLIENT_H

#if !defined(_POSIX_C_SOURCE) && !defined(_GNU_SOURCE) && !defined(_DEFAULT_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 /* then the program should ignore SIGPIPE itself */
#endif

enum { QV_DONE = 0, QV_REFUSED = 1, QV_CLOSED = -1 };

/* The events bits of a reply: what happened since the previous reply. */
enum {
    QV_GOT_HIT = 0x1,
    QV_COLLIDE_TURTLE = 0x2,
    QV_COLLIDE_DRONE = 0x4,
    QV_COLLIDE_OBSTACLE = 0x8,
    QV_COLLIDE_WALL = 0x10,
    QV_COIN_NEAR = 0x20,
    QV_EYED = 0x40,
    QV_RADAR_FOUND = 0x80,
    QV_GOT_MSG = 0x100
};

/* What the range sensor sees ahead. */
enum { QV_NOTHING = 0, QV_TURTLE = 1, QV_DRONE = 2, QV_OBSTACLE = 3, QV_WALL = 4 };

#define QV_LINE_MAX 511   /* the longest command the server takes */
#define QV_TEXT_BYTES 127 /* what a stamped text or a name keeps */

/* One reply line: the query's text (empty for other commands), OK or ERR,
 * the field's tick and the events since the previous reply. */
typedef struct qv_reply {
    char text[640];
    int ok;
    unsigned long tick;
    unsigned events;
} qv_reply;

typedef struct qv_client {
    int fd;
    char pending[1024]; /* bytes received after the last reply line */
    size_t pending_len;
    unsigned events;    /* collected from every reply until qv_take_events */
    double timeout;     /* seconds to wait for a reply; 0: for ever */
    char where[300];    /* host:port, for the messages */
} qv_client;

#define QV_SILENCE_NOTICE 10.0 /* seconds without a reply before stderr says so */

static inline double qv_seconds_now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* Reads a reply line (without its newline) into reply; 0, or -1 when the
 * line is not a reply line. */
static inline int qv_parse_reply(const char *line, qv_reply *reply)
{
    size_t end = strlen(line);
    unsigned long numbers[2];
    for (int k = 1; k >= 0; k--) { /* the events, then the tick, from the end */
        size_t start = end;
        while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9')
            start--;
        if (start == end || start == 0 || line[start - 1] != ' ')
            return -1;
        numbers[k] = strtoul(line + start, NULL, 10);
        end = start - 1;
    }
    if (end < 1 || line[end - 1] != '@' || end < 2 || line[end - 2] != ' ')
        return -1;
    end -= 2;
    size_t status = end >= 3 && strncmp(line + end - 3, "ERR", 3) == 0 ? 3
                  : end >= 2 && strncmp(line + end - 2, "OK", 2) == 0 ? 2 : 0;
    if (status == 0)
        return -1;
    end -= status;
    if (end > 0 && line[end - 1] != ' ')
        return -1;
    size_t text_len = end > 0 ? end - 1 : 0;
    if (text_len >= sizeof reply->text)
        text_len = sizeof reply->text - 1;
    memcpy(reply->text, line, text_len);
    reply->text[text_len] = '\0';
    reply->ok = status == 2;
    reply->tick = numbers[0];
    reply->events = (unsigned)numbers[1];
    return 0;
}

/* The next line from the server into line (cut to size - 1 bytes); 0, or
 * -1 when the connection has ended. A wait longer than QV_SILENCE_NOTICE is
 * said once on stderr; past c->timeout the connection is closed. */
static inline int qv_read_line(qv_client *c, char *line, size_t size)
{
    const double start = qv_seconds_now();
    int told = 0;
    for (;;) {
        char *newline = (char *)memchr(c->pending, '\n', c->pending_len);
        if (newline) {
            size_t n = (size_t)(newline - c->pending);
            size_t kept = n < size - 1 ? n : size - 1;
            memcpy(line, c->pending, kept);
            line[kept] = '\0';
            c->pending_len -= n + 1;
            memmove(c->pending, newline + 1, c->pending_len);
            return 0;
        }
        if (c->pending_len == sizeof c->pending)
            c->pending_len = 0; /* no reply is this long: drop it */
        const double waited = qv_seconds_now() - start;
        if (c->timeout > 0 && waited >= c->timeout) {
            fprintf(stderr, "quorvane: no reply from Quorvane at %s within %g s (QUORVANE_TIMEOUT or "
                            "qv_connect_timeout); the connection is closed\n", c->where, c->timeout);
            close(c->fd);
            c->fd = -1;
            return -1;
        }
        double wait = told ? -1 : QV_SILENCE_NOTICE - waited;
        if (c->timeout > 0 && (wait < 0 || c->timeout - waited < wait))
            wait = c->timeout - waited;
        struct pollfd readable = {c->fd, POLLIN, 0};
        const int ready = poll(&readable, 1, wait < 0 ? -1 : (int)(wait * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (!told && qv_seconds_now() - start >= QV_SILENCE_NOTICE) {
                told = 1;
                fprintf(stderr, "quorvane: no reply from Quorvane at %s for %g s: the server has stopped "
                                "or is frozen; still waiting%s\n", c->where, QV_SILENCE_NOTICE,
                        c->timeout > 0 ? "" : " (QUORVANE_TIMEOUT or qv_connect_timeout sets how long)");
            }
            continue;
        }
        ssize_t got = recv(c->fd, c->pending + c->pending_len, sizeof c->pending - c->pending_len, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        c->pending_len += (size_t)got;
    }
}

/* Sends one command line: 0, -1 when the connection has ended, -2 (sending
 * nothing) for a command that would not travel as one (see qv_command). */
static inline int qv_send_line(qv_client *c, const char *command)
{
    size_t n = strlen(command);
    if (c == NULL || c->fd < 0)
        return -1;
    if (n == 0 || n > QV_LINE_MAX || strpbrk(command, ";\n") != NULL)
        return -2;
    char out[QV_LINE_MAX + 2];
    memcpy(out, command, n);
    out[n++] = '\n';
    for (size_t sent = 0; sent < n;) {
        ssize_t k = send(c->fd, out + sent, n - sent, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return -1;
        sent += (size_t)k;
    }
    return 0;
}

/* Sends one command and reads its reply. 0 when a reply line was read; -1
 * when the connection has ended; -2, sending nothing, for a command that
 * would not travel as one (empty, longer than 511 characters, or holding a
 * ';' or newline, which would end it early). */
static inline int qv_command(qv_client *c, const char *command, qv_reply *reply)
{
    const int sent = qv_send_line(c, command);
    if (sent != 0)
        return sent;
    char line[1024];
    if (qv_read_line(c, line, sizeof line) != 0 || qv_parse_reply(line, reply) != 0)
        return -1;
    c->events |= reply->events;
    return 0;
}

#if defined(__GNUC__)
#define QV_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define QV_PRINTF_LIKE(f, a)
#endif

/* A formatted command: QV_DONE, QV_REFUSED (also for a command that cannot
 * be sent as one) or QV_CLOSED; the reply in *r. */
static inline int qv_commandf(qv_client *c, qv_reply *r, const char *format, ...) QV_PRINTF_LIKE(3, 4);
static inline int qv_commandf(qv_client *c, qv_reply *r, const char *format, ...)
{
    char command[QV_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(command, sizeof command, format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= sizeof command)
        return QV_REFUSED;
    int read = qv_command(c, command, r);
    if (read != 0)
        return read == -2 ? QV_REFUSED : QV_CLOSED;
    return r->ok ? QV_DONE : QV_REFUSED;
}

static inline void qv_close(qv_client *c)
{
    if (c == NULL)
        return;
    if (c->fd >= 0)
        close(c->fd);
    free(c);
}

/* Text as the hexadecimal bytes of commands N and S, at most 127 bytes. */
static inline void qv_hex(const char *text, char *out)
{
    static const char digits[] = "0123456789abcdef";
    size_t i = 0;
    for (; text[i] && i < QV_TEXT_BYTES; i++) {
        out[2 * i] = digits[(unsigned char)text[i] >> 4];
        out[2 * i + 1] = digits[(unsigned char)text[i] & 15];
    }
    out[2 * i] = '\0';
}

static inline int qv_name(qv_client *c, const char *name)
{
    char hex[2 * QV_TEXT_BYTES + 1];
    qv_reply r;
    qv_hex(name, hex);
    return qv_commandf(c, &r, "N %s", hex);
}

/* Stamps text on the floor at the turtle, in the pen colour, from the
 * turtle to the right: at most 127 bytes, which the floor's font shows as
 * Latin-1 (UTF-8 text shows as two characters for each accented one). */
static inline int qv_write(qv_client *c, const char *text)
{
    char hex[2 * QV_TEXT_BYTES + 1];
    qv_reply r;
    qv_hex(text, hex);
    return qv_commandf(c, &r, "S %s", hex);
}

/* How many turtles of this program took their name from QUORVANE_NAME: one
 * count however many of the program's files include this header, as a weak
 * symbol, of which the linker keeps one. (A compiler without weak symbols
 * counts per file.) */
#if defined(__GNUC__)
__attribute__((weak)) unsigned qv_named_turtles;
#else
static unsigned qv_named_turtles;
#endif

/* A TCP connection to host:port (connecting, sending and receiving given
 * up after seconds, 0: the system's own patience), or -1. */
static inline int qv_open_socket(const char *host, int port, double seconds)
{
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    struct addrinfo hints, *found;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, service, &hints, &found) != 0)
        return -1;
    int fd = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (fd >= 0 && seconds > 0) {
        struct timeval patience = {(time_t)seconds, (suseconds_t)((seconds - (double)(time_t)seconds) * 1e6)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

#define QV_PROBE_SECONDS 2.0
#define QV_MAX_TURTLES 30
#define QV_MAX_CLIENTS 10

/* The status of a GET of /turtle on host:port, the body (cut to size - 1
 * bytes) in body; -1 where no HTTP server answers. On a turtle server that
 * takes the connection after all, the request line is `G 0 0`, a jump by
 * nothing. */
static inline int qv_http_get_turtles(const char *host, int port, char *body, size_t size)
{
    int fd = qv_open_socket(host, port, QV_PROBE_SECONDS);
    if (fd < 0)
        return -1;
    static const char request[] = "GET /turtle HTTP/1.0\r\nConnection: close\r\n\r\n";
    char answer[16384];
    size_t have = 0;
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == (ssize_t)(sizeof request - 1)) {
        ssize_t got;
        while (have < sizeof answer - 1 && (got = recv(fd, answer + have, sizeof answer - 1 - have, 0)) > 0)
            have += (size_t)got;
    }
    close(fd);
    answer[have] = '\0';
    int status = 0;
    if (sscanf(answer, "HTTP/%*d.%*d %d", &status) != 1)
        return -1;
    const char *start = strstr(answer, "\r\n\r\n");
    snprintf(body, size, "%s", start ? start + 4 : "");
    return status;
}

/* How many live turtles the field's web port (QUORVANE_WEB_PORT, else 2280
 * beside the default turtle port) lists; -1 when it cannot be told. */
static inline int qv_turtles_on_field(const char *host, int port)
{
    const char *given = getenv("QUORVANE_WEB_PORT");
    const int web_port = given && *given ? atoi(given) : port == 2222 ? 2280 : 0;
    static char body[16384];
    if (web_port <= 0 || qv_http_get_turtles(host, web_port, body, sizeof body) != 200 || body[0] != '[')
        return -1;
    int alive = 0;
    for (const char *at = body; (at = strstr(at, "\"alive\":true")) != NULL; at++)
        alive++;
    return alive;
}

/* Why the server closed a new connection at once, as far as a client can
 * tell (the same reasoning as the Python and Node.js clients), said on
 * stderr with what to do: the port answers HTTP (a web port given by
 * mistake), this computer is not the field's own (private mode), the field
 * is full, or it has as many clients as it takes. local is this end's
 * address as the server saw it. */
static inline void qv_explain_refusal(const char *host, int port, const char *local, int sent_code)
{
    char scratch[64];
    if (qv_http_get_turtles(host, port, scratch, sizeof scratch) >= 0) {
        fprintf(stderr, "quorvane: %s:%d answers in HTTP: it is a web port (Quorvane's viewer is on 2280), "
                        "not Quorvane's turtle port, which is 2222 unless its --port gives another; set "
                        "QUORVANE_PORT or the port argument to that\n", host, port);
        return;
    }
    const char *code = sent_code ? " (or it did not take the class code: after too many wrong ones a computer "
                                   "is refused for a minute)" : "";
    const int turtles = qv_turtles_on_field(host, port);
    if (strcmp(local, "127.0.0.1") != 0 && turtles < 0)
        fprintf(stderr, "quorvane: Quorvane at %s:%d closed the connection at once: it takes clients only "
                        "from its own computer (private mode), and its web port did not answer this computer "
                        "either%s. Ask its operator to switch to public mode (key @ in its window, or --public), "
                        "or run this program on that computer (connecting to 127.0.0.1)\n", host, port, code);
    else if (turtles >= QV_MAX_TURTLES)
        fprintf(stderr, "quorvane: Quorvane at %s:%d closed the connection at once: its field is full, all %d "
                        "turtle places are taken by turtles, robots, drones and obstacles%s. Try again when "
                        "some have gone, or ask its operator to make room\n", host, port, QV_MAX_TURTLES, code);
    else {
        char on_field[64] = "";
        if (turtles >= 0)
            snprintf(on_field, sizeof on_field, "; %d turtles are on its field", turtles);
        fprintf(stderr, "quorvane: Quorvane at %s:%d closed the connection at once: it has as many clients as "
                        "it takes (%d unless its operator gave another number, or fewer from one computer when its "
                        "operator limits them), or no free "
                        "place for a new turtle%s%s. Try again when a client has left\n", host, port,
                QV_MAX_CLIENTS, on_field, code);
    }
}

/* Connects to the turtle server and waits for its first reply (the server
 * closes a connection it does not take at once; why, as far as can be told,
 * is then said on stderr). host NULL: QUORVANE_HOST, else 127.0.0.1; port 0:
 * QUORVANE_PORT, else 2222. A class's field wants its class code first: it
 * is sent from QUORVANE_CLASS_CODE. The turtle is named from QUORVANE_NAME
 * (the second connection of a program NAME-2, ...). Replies are waited for
 * timeout seconds (0: for ever; past 10 s stderr says so). NULL on failure,
 * a wrong or missing class code among them. */
static inline qv_client *qv_connect_timeout(const char *host, int port, double timeout)
{
    if (host == NULL)
        host = getenv("QUORVANE_HOST") && *getenv("QUORVANE_HOST") ? getenv("QUORVANE_HOST") : "127.0.0.1";
    if (port <= 0)
        port = getenv("QUORVANE_PORT") ? atoi(getenv("QUORVANE_PORT")) : 2222;
    int fd = qv_open_socket(host, port, 0);
    if (fd < 0)
        return NULL;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    qv_client *c = (qv_client *)calloc(1, sizeof *c);
    if (c == NULL) {
        close(fd);
        return NULL;
    }
    c->fd = fd;
    c->timeout = timeout;
    snprintf(c->where, sizeof c->where, "%.255s:%d", host, port);
    struct sockaddr_in self;
    socklen_t self_size = sizeof self;
    char local[INET_ADDRSTRLEN] = "";
    if (getsockname(fd, (struct sockaddr *)&self, &self_size) == 0)
        inet_ntop(AF_INET, &self.sin_addr, local, sizeof local);
    qv_reply r;
    char line[1024];
    const char *code = getenv("QUORVANE_CLASS_CODE");
    const int sent_code = code && *code;
    int ended = sent_code && qv_commandf(c, &r, "A %s", code) == QV_CLOSED;
    ended = ended || qv_send_line(c, ".") != 0 || qv_read_line(c, line, sizeof line) != 0;
    if (ended || strncmp(line, "HTTP/", 5) == 0) {
        if (c->fd >= 0)   /* not ended by the timeout */
            qv_explain_refusal(host, port, local, sent_code);
        qv_close(c);
        return NULL;
    }
    /* Only a client still without a turtle gets ERR here. */
    if (qv_parse_reply(line, &r) != 0 || !r.ok) {
        qv_close(c);
        return NULL;
    }
    const char *base = getenv("QUORVANE_NAME");
    if (base && *base) {
        char name[QV_TEXT_BYTES + 1];
        if (++qv_named_turtles == 1)
            snprintf(name, sizeof name, "%s", base);
        else
            snprintf(name, sizeof name, "%.100s-%u", base, qv_named_turtles);
        qv_name(c, name);
    }
    return c;
}

/* qv_connect_timeout with the timeout of QUORVANE_TIMEOUT (seconds), else
 * for ever. */
static inline qv_client *qv_connect(const char *host, int port)
{
    const char *timeout = getenv("QUORVANE_TIMEOUT");
    return qv_connect_timeout(host, port, timeout ? atof(timeout) : 0);
}

/* Waits ms milliseconds (a bot's pause between looks around). */
static inline void qv_sleep_ms(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR)
        ;
}

/* The events collected from every reply since the previous call. */
static inline unsigned qv_take_events(qv_client *c)
{
    unsigned events = c->events;
    c->events = 0;
    return events;
}

/* Moves, turns and the pen; each waits for its reply (paced: one frame). */
static inline int qv_forward(qv_client *c, double d) { qv_reply r; return qv_commandf(c, &r, "F %.17g", d); }
static inline int qv_back(qv_client *c, double d) { qv_reply r; return qv_commandf(c, &r, "B %.17g", d); }
static inline int qv_left(qv_client *c, double a) { qv_reply r; return qv_commandf(c, &r, "T L %.17g", a); }
static inline int qv_right(qv_client *c, double a) { qv_reply r; return qv_commandf(c, &r, "T R %.17g", a); }
static inline int qv_goto(qv_client *c, double x, double y) { qv_reply r; return qv_commandf(c, &r, "J %.17g %.17g", x, y); }
static inline int qv_pen_down(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "P D"); }
static inline int qv_pen_up(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "P U"); }
static inline int qv_pen_width(qv_client *c, double w) { qv_reply r; return qv_commandf(c, &r, "W %.17g", w); }
static inline int qv_pen_color(qv_client *c, double red, double green, double blue)
{
    qv_reply r;
    return qv_commandf(c, &r, "K %.17g %.17g %.17g", red, green, blue);
}

/* Erases this turtle's drawings; every other turtle's stay (V). */
static inline int qv_clear(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "V"); }

/* Battle, coins and teams. */
static inline int qv_fire(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "X"); }
static inline int qv_buy_coins(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "O B"); }
static inline int qv_drop_coin(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "O S"); }
static inline int qv_pick_coin(qv_client *c) { qv_reply r; return qv_commandf(c, &r, "O"); }
static inline int qv_team(qv_client *c, int team) { qv_reply r; return qv_commandf(c, &r, "I %d", team); }

/* Posts text to the team's board: printable ASCII without ';' (which would
 * end the command), else QV_REFUSED without sending anything. */
static inline int qv_post(qv_client *c, const char *text)
{
    for (const char *p = text; *p; p++)
        if (*p < ' ' || *p > '~' || *p == ';')
            return QV_REFUSED;
    qv_reply r;
    return qv_commandf(c, &r, "U %s", text);
}

/* Queries: each fills its results and answers as the helpers above. */
static inline int qv_query(qv_client *c, const char *query, qv_reply *r)
{
    return qv_command(c, query, r) != 0 ? QV_CLOSED : r->ok ? QV_DONE : QV_REFUSED;
}

#if defined(__GNUC__)
#define QV_SCANF_LIKE(f, a) __attribute__((format(scanf, f, a)))
#else
#define QV_SCANF_LIKE(f, a)
#endif

/* A query whose text holds count values read with format. */
static inline int qv_query_scan(qv_client *c, const char *query, int count, const char *format, ...)
    QV_SCANF_LIKE(4, 5);
static inline int qv_query_scan(qv_client *c, const char *query, int count, const char *format, ...)
{
    qv_reply r;
    int result = qv_query(c, query, &r);
    if (result == QV_CLOSED)
        return result;
    va_list args;
    va_start(args, format);
    int scanned = vsscanf(r.text, format, args);
    va_end(args);
    return scanned == count ? result : QV_CLOSED;
}

static inline int qv_position(qv_client *c, double *x, double *y)
{
    return qv_query_scan(c, "Q P", 2, "%lf %lf", x, y);
}

static inline int qv_heading(qv_client *c, double *heading)
{
    return qv_query_scan(c, "Q D", 1, "%lf", heading);
}

/* Bearing (relative to the heading, left positive, with up to 20 degrees
 * of noise) and team of the rank-th nearest other turtle, rank 1 to 5;
 * QV_REFUSED when there is no such turtle. */
static inline int qv_radar(qv_client *c, int rank, double *bearing, int *team)
{
    char query[16];
    snprintf(query, sizeof query, "Q R %d", rank);
    return qv_query_scan(c, query, 2, "%lf %d", bearing, team);
}

/* What the range sensor sees ahead (QV_NOTHING .. QV_WALL) and its team. */
static inline int qv_range_sensor(qv_client *c, int *kind, int *team)
{
    return qv_query_scan(c, "Q F", 2, "%d %d", kind, team);
}

/* A number that a query answers: Q S (score), Q O (coins carried), Q C
 * (coins within reach), Q M (team), Q N (turtles), Q T (tick), Q A (alive).
 * -1 when the connection has ended. */
static inline long qv_count(qv_client *c, const char *query)
{
    qv_reply r;
    if (qv_query(c, query, &r) == QV_CLOSED)
        return -1;
    return strtol(r.text, NULL, 10);
}

/* The team board's last post into text (size bytes) and its tick. */
static inline int qv_board(qv_client *c, unsigned long *time, char *text, size_t size)
{
    qv_reply r;
    int result = qv_query(c, "Q B", &r);
    if (result == QV_CLOSED)
        return result;
    char *rest;
    *time = strtoul(r.text, &rest, 10);
    snprintf(text, size, "%s", *rest == ' ' ? rest + 1 : rest);
    return result;
}

#endif
