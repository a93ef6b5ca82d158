// A GoogleTest program that passes a test and then ends before GoogleTest's
// end: it dies of an unhandled exception (a trap) or exits with status 0.
// run_gtest.sh must fail either run.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Passes, First) { SUCCEED(); }

TEST(EndsEarly, ByCrash) { __builtin_trap(); }

TEST(EndsEarly, WithStatusZero) { std::exit(0); }

}  // namespace
