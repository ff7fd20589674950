/* A team of two that talk over their team's board: the scout sweeps the
 * field for coins and posts where it found one ("coin X Y"), then waits; the
 * runner waits in its corner, goes there, picks the coins up, goes back
 * and posts "got it". Both join team 1. For turtle graphics mode (they jump)
 * on a field whose lanes are free of other turtles. Run both:
 *
 *     cc -I clients/c -o team examples/team.c
 *     QUORVANE_NAME=scout ./team scout & QUORVANE_NAME=runner ./team runner
 */
#include "quorvane_client.h"

#define TEAM 1
/* The points of the sweep: squares of 26 whose middles they are cover the
 * field as far as coins go (246 from the middle); no spot of a square is
 * more than 18.4 from its middle, within the reach of 20. */
#define GRID 26.0
#define FIRST (-234.0)
#define POINTS 19
#define STEP_ASIDE 30.0    /* the scout waits this far on, out of the runner's way */
#define CORNER_X (-252.0)  /* the runner's corner, away from every lane point */
#define CORNER_Y 252.0

/* Waits for a team mate's post and reads it into text; 0, or QV_CLOSED. */
static int wait_for_post(qv_client *c, char *text, size_t size)
{
    for (;;) {
        qv_reply r;
        if (qv_command(c, ".", &r) != 0)
            return QV_CLOSED;
        if (qv_take_events(c) & QV_GOT_MSG) {
            unsigned long time;
            return qv_board(c, &time, text, size) == QV_CLOSED ? QV_CLOSED : 0;
        }
        qv_sleep_ms(20);
    }
}

static int scout(qv_client *c)
{
    for (int eastwards = 1;; ) {
        for (int row = 0; row < POINTS; row++, eastwards = !eastwards) {
            double y = FIRST + row * GRID;
            for (int i = 0; i < POINTS; i++) {
                double x = FIRST + (eastwards ? i : POINTS - 1 - i) * GRID;
                if (qv_goto(c, x, y) == QV_CLOSED)
                    return QV_CLOSED;
                long near = qv_count(c, "Q C");
                if (near < 0)
                    return QV_CLOSED;
                if (near == 0)
                    continue;
                qv_goto(c, x, y + (y < 0 ? STEP_ASIDE : -STEP_ASIDE));
                char post[64], answer[160];
                snprintf(post, sizeof post, "coin %.1f %.1f", x, y);
                if (qv_post(c, post) == QV_CLOSED || wait_for_post(c, answer, sizeof answer) != 0)
                    return QV_CLOSED;
            }
        }
    }
}

static int runner(qv_client *c)
{
    if (qv_goto(c, CORNER_X, CORNER_Y) == QV_CLOSED)
        return QV_CLOSED;
    for (;;) {
        char post[160];
        double x, y;
        if (wait_for_post(c, post, sizeof post) != 0)
            return QV_CLOSED;
        if (sscanf(post, "coin %lf %lf", &x, &y) != 2)
            continue;
        qv_goto(c, x, y);
        while (qv_count(c, "Q C") > 0)
            if (qv_pick_coin(c) == QV_CLOSED)
                return QV_CLOSED;
        printf("runner: %ld coins carried\n", qv_count(c, "Q O"));
        fflush(stdout);
        /* Back in the corner before the scout moves on: two turtles that
         * touch cannot jump away. */
        if (qv_goto(c, CORNER_X, CORNER_Y) == QV_CLOSED || qv_post(c, "got it") == QV_CLOSED)
            return QV_CLOSED;
    }
}

int main(int argc, char **argv)
{
    if (argc != 2 || (strcmp(argv[1], "scout") != 0 && strcmp(argv[1], "runner") != 0)) {
        fprintf(stderr, "usage: %s scout|runner\n", argv[0]);
        return 2;
    }
    qv_client *c = qv_connect(NULL, 0);
    if (c == NULL) {
        fprintf(stderr, "team: cannot connect to Quorvane\n");
        return 1;
    }
    qv_pen_up(c);
    qv_team(c, TEAM);
    if (strcmp(argv[1], "scout") == 0)
        scout(c);
    else
        runner(c);
    printf("team: the connection has ended\n");
    qv_close(c);
    return 0;
}
