/* The C client header against a fake server on a free loopback port: how
 * it reads reply lines, what its helpers send and answer, and how a
 * connection that ends or is not taken shows. Prints each failed check and
 * exits 1 if there was one. */
#include "../../../clients/c/quorvane_client.h"

#include <arpa/inet.h>
#include <pthread.h>

/* CHECK adds to this on the main thread, and main turns it into the exit status. */
static int failures;

qv_client *connect_from_second_file(void); /* second_file.cpp */

/* A failed check is printed and counted, and the test goes on after it. The do-while makes the
   macro one statement, so that it can be the body of a for without braces. */
#define CHECK(cond)                                                              \
    do {                                                                         \
        if (!(cond)) {                                                           \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            failures++;                                                          \
        }                                                                        \
    } while (0)

/* The fake server: answers each line with the reply of the first script
 * entry whose prefix it starts with ("" matches all; a NULL reply closes the
 * connection), and logs every line it received. */
struct answer {
    const char *prefix;
    const char *reply;
};

/* The server's threads read this for each line they receive, so a test sets it before it connects.
   A script has to end with a "" entry, because the search in answer_for has no other end. */
static const struct answer *script;
/* One log for all connections, in order of arrival. A line after the 64th is answered but not
   kept. */
static char logged[64][600];
static int logged_count;
static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static int listener;

/* The first match wins, so a longer prefix must stand before a shorter one that it starts with: "Q
   R 2" before "Q R". With the helpers' script, "F 50" does not match "F 7" and falls through to
   "". */
static const char *answer_for(const char *line)
{
    for (const struct answer *a = script;; a++)
        if (strncmp(line, a->prefix, strlen(a->prefix)) == 0)
            return a->reply;
}

/* Serves one connection on its own thread, byte by byte up to each newline, until the client
   leaves, a send fails or the script says to close. */
static void *talk(void *arg)
{
    int fd = (int)(long)arg;
    char line[600];
    size_t len = 0;
    char ch;
    while (recv(fd, &ch, 1, 0) == 1) {
        if (ch != '\n') {
            /* Keeps one byte for the terminator. The rest of an overlong line is dropped, but the
               line still gets its one reply. */
            if (len < sizeof line - 1)
                line[len++] = ch;
            continue;
        }
        line[len] = '\0';
        len = 0;
        /* The line is logged before its reply goes out, so a client that has read the reply can
           count on its line being in the log. The lock keeps the lines of two connections from
           sharing a slot. */
        pthread_mutex_lock(&log_lock);
        if (logged_count < 64)
            snprintf(logged[logged_count++], sizeof logged[0], "%s", line);
        pthread_mutex_unlock(&log_lock);
        const char *reply = answer_for(line);
        if (reply == NULL)
            break;
        char out[700];
        int n = snprintf(out, sizeof out, "%s\n", reply);
        /* Without MSG_NOSIGNAL, a client that has already gone could end the whole test program by
           SIGPIPE. With it the send fails and only this connection ends. */
        if (send(fd, out, (size_t)n, MSG_NOSIGNAL) != n)
            break;
    }
    close(fd);
    return NULL;
}

static void *serve(void *unused)
{
    (void)unused;
    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0)
            return NULL;
        pthread_t thread;
        /* The descriptor travels inside the pointer value itself, so the next accept cannot change
           it before the thread reads it. A thread per connection is needed because the test of the
           names holds two open at once. */
        pthread_create(&thread, NULL, talk, (void *)(long)fd);
        pthread_detach(thread);
    }
}

/* The zeroed address leaves the port at 0, which makes the system choose a free one, and
   getsockname reads it back. The socket listens before the thread starts, so a client may connect
   as soon as this returns. Returns -1 if bind or listen fails. */
static int start_server(void)
{
    struct sockaddr_in address;
    socklen_t size = sizeof address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listener = socket(AF_INET, SOCK_STREAM, 0);
    if (bind(listener, (struct sockaddr *)&address, sizeof address) != 0 || listen(listener, 8) != 0)
        return -1;
    getsockname(listener, (struct sockaddr *)&address, &size);
    pthread_t thread;
    pthread_create(&thread, NULL, serve, NULL);
    pthread_detach(thread);
    return ntohs(address.sin_port);
}

/* A connection with this script; the log starts after its first reply. */
static qv_client *connect_with(int port, const struct answer *answers)
{
    script = answers;
    qv_client *c = qv_connect("127.0.0.1", port);
    /* qv_connect has itself sent a line and read the reply by now. Dropping that line makes index
       0 the first command of the test. */
    logged_count = 0;
    return c;
}

/* The count is checked first, because slots past it may still hold lines of an earlier test. */
static int logged_is(int i, const char *line)
{
    return i < logged_count && strcmp(logged[i], line) == 0;
}

static void test_reply_lines(void)
{
    /* The status is looked for at the end of the line, so an "@" within the text does no harm. One
       space before OK separates it from the text and any other belongs to the text: "0  OK @ 3
       256" gives "0 ". The last four lines lack a part, the space or the capitals; for them only
       the result -1 is compared. */
    static const struct {
        const char *line;
        int parsed;
        const char *text;
        int ok;
        unsigned long tick;
        unsigned events;
    } cases[] = {
        {"OK @ 40 0", 0, "", 1, 40, 0},
        {"ERR @ 7 18", 0, "", 0, 7, QV_COLLIDE_TURTLE | QV_COLLIDE_WALL},
        {"12.500000 -3.000000 OK @ 40 0", 0, "12.500000 -3.000000", 1, 40, 0},
        {"0  OK @ 3 256", 0, "0 ", 1, 3, QV_GOT_MSG},
        {"37 a @ b OK @ 5 1", 0, "37 a @ b", 1, 5, QV_GOT_HIT},
        {"", -1, "", 0, 0, 0},
        {"OK @ 1", -1, "", 0, 0, 0},
        {"XOK @ 1 0", -1, "", 0, 0, 0},
        {"ok @ 1 0", -1, "", 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        qv_reply r;
        int parsed = qv_parse_reply(cases[i].line, &r);
        CHECK(parsed == cases[i].parsed);
        if (parsed == 0) {
            CHECK(strcmp(r.text, cases[i].text) == 0);
            CHECK(r.ok == cases[i].ok && r.tick == cases[i].tick && r.events == cases[i].events);
        }
    }
}

static void test_helpers_send_their_commands_and_read_answers(int port)
{
    static const struct answer answers[] = {
        {"F 7", "ERR @ 2 4"},
        {"Q P", "12.500000 -3.000000 OK @ 9 0"},
        {"Q R 2", "-12.345678 3 OK @ 9 32"},
        {"Q R", "0.000000 0 ERR @ 9 0"},
        {"Q B", "37 hello  world OK @ 9 0"},
        {"Q O", "10 OK @ 9 0"},
        {"", "OK @ 1 0"},
    };
    qv_client *c = connect_with(port, answers);
    CHECK(c != NULL);
    CHECK(qv_forward(c, 50) == QV_DONE);
    CHECK(qv_forward(c, 7) == QV_REFUSED);
    CHECK(qv_left(c, 0.1) == QV_DONE);
    CHECK(qv_goto(c, 10, -20.5) == QV_DONE);
    CHECK(qv_pen_color(c, 1, 0.5, 0) == QV_DONE);
    CHECK(qv_name(c, "Zo\xc3\xab") == QV_DONE);
    CHECK(qv_team(c, 2) == QV_DONE);
    CHECK(qv_post(c, "a;b") == QV_REFUSED);   /* never sent */
    CHECK(qv_post(c, "meet at the wall") == QV_DONE);
    CHECK(qv_write(c, "caf\xe9") == QV_DONE);   /* the floor font's Latin-1 */
    /* The refused post is absent here. Numbers have up to 17 significant digits, enough to carry a
       double unchanged, hence the long form of 0.1. Names and written text go as two hex digits a
       byte: the UTF-8 ë is c3ab, the Latin-1 é is e9. */
    const char *sent[] = {"F 50", "F 7", "T L 0.10000000000000001", "J 10 -20.5", "K 1 0.5 0",
                          "N 5a6fc3ab", "I 2", "U meet at the wall", "S 636166e9"};
    for (int i = 0; i < 9; i++)
        CHECK(logged_is(i, sent[i]));
    CHECK(logged_count == 9);

    double x, y, bearing;
    int team;
    CHECK(qv_position(c, &x, &y) == QV_DONE && x == 12.5 && y == -3);
    CHECK(qv_radar(c, 2, &bearing, &team) == QV_DONE && bearing == -12.345678 && team == 3);
    /* The answer has numbers in its text, but its ERR decides the result. */
    CHECK(qv_radar(c, 3, &bearing, &team) == QV_REFUSED);
    unsigned long time;
    char text[64];
    /* Only the first space divides the time from the text; the double space inside the text must
       survive. */
    CHECK(qv_board(c, &time, text, sizeof text) == QV_DONE && time == 37);
    CHECK(strcmp(text, "hello  world") == 0);
    CHECK(qv_count(c, "Q O") == 10);
    /* Events gather over all replies until they are taken: 4 came with the refused "F 7" and 32
       with "Q R 2". Taking them clears them. */
    CHECK(qv_take_events(c) == (QV_COLLIDE_DRONE | QV_COIN_NEAR));
    CHECK(qv_take_events(c) == 0);

    qv_reply r;
    /* Emptied so that the count of 0 below proves that none of the three commands reached the
       server. The result -2 sets them apart from a refusal by the server. */
    logged_count = 0;
    CHECK(qv_command(c, "F 1; F 2", &r) == -2);
    CHECK(qv_command(c, "", &r) == -2);
    char long_command[600];
    memset(long_command, 'F', sizeof long_command - 1);
    long_command[sizeof long_command - 1] = '\0';
    CHECK(qv_command(c, long_command, &r) == -2);
    CHECK(logged_count == 0);
    qv_close(c);
}

static void test_a_connection_that_ends(int port)
{
    /* The turn falls through to "" and is answered; the move closes the connection without a
       reply. A later call on the same client must fail too. */
    static const struct answer closes_at_move[] = {{"F", NULL}, {"", "OK @ 1 0"}};
    qv_client *c = connect_with(port, closes_at_move);
    CHECK(c != NULL);
    CHECK(qv_left(c, 1) == QV_DONE);
    CHECK(qv_forward(c, 1) == QV_CLOSED);
    CHECK(qv_count(c, "Q S") == -1);
    qv_close(c);

    /* Even the line that qv_connect sends gets no reply, so no client comes back. */
    static const struct answer closes_at_once[] = {{"", NULL}};
    CHECK(connect_with(port, closes_at_once) == NULL);
    CHECK(qv_connect("127.0.0.1", 1) == NULL);   /* nobody listens there */
}

/* The names count over the whole program, whichever of its files connects. */
static void test_the_environment_gives_port_and_names(int port)
{
    static const struct answer quiet[] = {{"", "OK @ 1 0"}};
    char text[16];
    snprintf(text, sizeof text, "%d", port);
    setenv("QUORVANE_PORT", text, 1);
    setenv("QUORVANE_NAME", "ann", 1);
    /* Set by hand instead of through connect_with, which would clear the name lines from the log. */
    script = quiet;
    logged_count = 0;
    qv_client *first = qv_connect(NULL, 0);
    qv_client *second = connect_from_second_file();
    CHECK(first != NULL && second != NULL);
    /* Each connection sends two lines and the second is the name, so the names are at 1 and 3. */
    CHECK(logged_is(1, "N 616e6e") && logged_is(3, "N 616e6e2d32"));   /* ann, ann-2 */
    qv_close(first);
    qv_close(second);
    unsetenv("QUORVANE_NAME");
}

int main(void)
{
    int port = start_server();
    if (port < 0) {
        fprintf(stderr, "cannot start the fake server\n");
        return 1;
    }
    test_reply_lines();
    test_helpers_send_their_commands_and_read_answers(port);
    test_a_connection_that_ends(port);
    test_the_environment_gives_port_and_names(port);
    if (failures == 0)
        printf("all checks passed\n");
    return failures == 0 ? 0 : 1;
}
