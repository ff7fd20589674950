/* The lockstep benchmark's bot: the C client of clients/c, sending its next
 * paced command (a turn) as soon as the last one is answered, until the
 * match stops it. */
#include "../clients/c/quorvane_client.h"

int main(void)
{
    qv_client *c = qv_connect(NULL, 0);
    if (c == NULL)
        return 1;
    qv_reply r;
    while (qv_command(c, "T L 1", &r) == 0) {
    }
    qv_close(c);
    return 0;
}
