// A second source file of the C client's test program, in C++: the header
// compiles as C++ too, and the turtles that this file connects count with
// those of the other file when they take their names from QUORVANE_NAME.
#include "../../../clients/c/quorvane_client.h"

extern "C" qv_client *connect_from_second_file(void);

qv_client *connect_from_second_file(void)
{
    return qv_connect(NULL, 0);
}
