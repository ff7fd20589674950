/* The bot of the tournament benchmark, built with the C client: it walks a
 * square of its own with its pen down, one paced command per reply, until
 * the match closes its connection. Its moves depend only on its replies, so
 * a lockstep match of two of them is the same in every run.
 *   QUORVANE_PORT=... QUORVANE_NAME=... tournament_bot SIDE
 */
#include <stdlib.h>

#include "quorvane_client.h"

int main(int argc, char **argv)
{
    const int side = argc > 1 ? atoi(argv[1]) : 40;
    qv_client *c = qv_connect(NULL, 0);
    if (c == NULL)
        return 1;
    qv_pen_down(c);
    for (long step = 0;; step++) {
        const int turn = step % (side + 1) == side;
        if ((turn ? qv_left(c, 90) : qv_forward(c, 2)) == QV_CLOSED)
            break;
    }
    qv_close(c);
    return 0;
}
