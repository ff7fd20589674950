#include "sim/turtle_names.h"

#include "core/text_nocase.h"
#include "core/world.h"

#include <cstddef>

int turtle_named(const char* name, int except)
{
    if (name == nullptr || *name == '\0')
        return -1;
    for (std::size_t t = 0; t < static_cast<std::size_t>(turtle_count); t++) {
        const int tid = static_cast<int>(t);
        if (tid != except && turtles[t].has(flag::alive) && text_equal_nocase(turtles[t].name, name))
            return tid;
    }
    return -1;
}
