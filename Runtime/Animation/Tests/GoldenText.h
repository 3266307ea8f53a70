#pragma once
// Golden texts of play-throughs: a run's log against a text file kept beside the tests, line by
// line, with the same words and numbers within 1e-5 (or the tolerance given). With
// VEXRA_WRITE_GOLDEN=1 in the environment the file is written from the run instead and the test
// is skipped.
//
//     goldentext::ExpectMatchesFile(log, VEXRA_SOURCE_DIR "/Runtime/.../Golden/Run.txt");
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace goldentext
{
inline void ExpectSameText(const std::string& actual, const std::string& golden, double tolerance = 1e-5)
{
    std::istringstream a(actual);
    std::istringstream g(golden);
    std::string la, lg;
    int line = 0;
    while (true)
    {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreG = static_cast<bool>(std::getline(g, lg));
        ++line;
        ASSERT_EQ(moreA, moreG) << "line " << line;
        if (!moreA)
            return;
        std::istringstream wa(la), wg(lg);
        std::string x, y;
        while (wa >> x)
        {
            ASSERT_TRUE(static_cast<bool>(wg >> y)) << "line " << line << ": " << la;
            char* endX = nullptr;
            char* endY = nullptr;
            const double dx = std::strtod(x.c_str(), &endX);
            const double dy = std::strtod(y.c_str(), &endY);
            if (*endX == '\0' && *endY == '\0' && endX != x.c_str() && endY != y.c_str())
                ASSERT_NEAR(dx, dy, tolerance) << "line " << line << ": " << la << " / " << lg;
            else
                ASSERT_EQ(x, y) << "line " << line;
        }
        ASSERT_FALSE(static_cast<bool>(wg >> y)) << "line " << line;
    }
}

inline void ExpectMatchesFile(const std::string& actual, const char* path, double tolerance = 1e-5)
{
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1")
    {
        std::ofstream(path) << actual;
        GTEST_SKIP() << "golden written";
    }
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    ExpectSameText(actual, golden.str(), tolerance);
}
}  // namespace goldentext
