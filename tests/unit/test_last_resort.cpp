// The last resort: an exception that nothing caught, in any thread, ends the
// program with its message and status 1 (not the runtime's abort).
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/last_resort.h"

TEST(LastResortDeathTest, an_uncaught_exception_in_a_thread_ends_the_program_with_its_message)
{
    EXPECT_EXIT(
        {
            last_resort_install();
            std::thread([] { throw std::runtime_error("the disk said no"); }).join();
        },
        testing::ExitedWithCode(1), "quorvane: the disk said no");
}
