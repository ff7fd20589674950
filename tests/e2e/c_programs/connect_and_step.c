/* Connects (exit 3 when it cannot: the client has said why on stderr);
 * with the argument "step", prints "ready", waits for a line on stdin, takes
 * one step and prints "done" (exit 4 when the step gets no reply). */
#include "quorvane_client.h"

int main(int argc, char **argv)
{
    qv_client *c = qv_connect(NULL, 0);
    if (c == NULL)
        return 3;
    if (argc > 1 && strcmp(argv[1], "step") == 0) {
        char line[16];
        printf("ready\n");
        fflush(stdout);
        if (fgets(line, sizeof line, stdin) == NULL || qv_forward(c, 1) != QV_DONE)
            return 4;
        printf("done\n");
    }
    qv_close(c);
    return 0;
}
