#pragma once

// Runs as the library is loaded, before anything could be asked of it: adds the library's name to
// the file CVX_TEST_FOREIGN_MARKER names, the tests' sign that it was loaded.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void cvxForeignRan()
{
    if (const char* marker = std::getenv("CVX_TEST_FOREIGN_MARKER")) {
        if (std::FILE* file = std::fopen(marker, "a")) {
            std::fputs(CVX_FOREIGN_NAME "\n", file);
            std::fclose(file);
        }
    }
}
