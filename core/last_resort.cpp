// The last-resort handler (see last_resort.h). The log's own lines are
// flushed first, for a short while, so that the message comes after them.
#include "core/last_resort.h"

#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

[[noreturn]] void end_on_uncaught()
{
    std::string what = "the program ended without an exception to say why";
    if (const std::exception_ptr caught = std::current_exception()) {
        try {
            std::rethrow_exception(caught);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "an exception of no standard type";
        }
    }
    log_flush();
    std::fprintf(stderr, "quorvane: %s\n", what.c_str());
    std::_Exit(1);
}

} // namespace

void last_resort_install()
{
    std::set_terminate(end_on_uncaught);
}
