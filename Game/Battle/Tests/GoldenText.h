#pragma once
// A golden text of the battle's tests: the text a test writes, compared with the file checked in
// beside the tests (Tests/Golden/), which VEXRA_UPDATE_GOLDENS=1 rewrites first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace GameTests
{
inline void ExpectGoldenText(const std::string& path, const std::string& text)
{
    if (std::getenv("VEXRA_UPDATE_GOLDENS") != nullptr)
        std::ofstream(path) << text;
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << path;
}
}  // namespace GameTests
