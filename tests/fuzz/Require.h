#pragma once

#include <cstdio>
#include <cstdlib>

/** A property that failed ends the run as a crash, so that libFuzzer keeps the input that showed it. */
inline void require(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property does not hold: %s\n", property);
    std::abort();
}
