/* A green square of width 3 from (0, 0), then a move into another turtle:
 * prints "refused <events>" for it and "closed" once the connection ends
 * (the test's operator kills all turtles after "drawn"). */
#include "quorvane_client.h"

int main(void)
{
    /* The second turtle is born at least 20 from the first, so it can jump. */
    qv_client *c = qv_connect(NULL, 0);
    qv_reply r;
    if (c == NULL || qv_pen_up(c) != QV_DONE || qv_goto(c, 0, 0) != QV_DONE)
        return 1;
    qv_command(c, "T E", &r);
    qv_client *other = qv_connect(NULL, 0);
    if (other == NULL || qv_goto(other, -130, 0) != QV_DONE)
        return 1;
    qv_pen_width(c, 3);
    qv_pen_color(c, 0, 1, 0);
    qv_pen_down(c);
    for (int i = 0; i < 4; i++) {
        qv_forward(c, 100);
        qv_left(c, 90);
    }
    qv_pen_up(c);
    qv_goto(c, -100, 0);
    qv_command(c, "T W", &r);
    qv_take_events(c);
    int first = qv_forward(c, 20);
    printf("refused %d %u\n", first, qv_take_events(c));
    printf("drawn\n");
    fflush(stdout);
    for (int i = 0; i < 2000 && qv_forward(c, 0) != QV_CLOSED; i++)
        qv_sleep_ms(10);
    printf("closed\n");
    qv_close(c);
    qv_close(other);
    return 0;
}
