// Turtles by name (see turtle_names.h): a walk over the turtle table.
#include "sim/turtle_names.h"

#include "core/text_nocase.h"
#include "core/world.h"

int turtle_named(const char* name, int except)
{
    if (name == nullptr || *name == '\0')
        return -1;
    for (int tid = 0; tid < turtle_count; tid++)
        if (tid != except && turtles[tid].has(flag::alive) && text_equal_nocase(turtles[tid].name, name))
            return tid;
    return -1;
}
