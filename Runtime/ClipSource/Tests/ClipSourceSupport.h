#pragma once
// Clips written as source statements in a test (AnimationClipSource.h), over the clip tests'
// object model (ClipTestSupport.h).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/ClipSource/AnimationClipSource.h"

// A new clip from its statements, one per line; a bad statement fails the test. The resolver gives
// the objects its "mapping" lines name.
inline AnimationClip* ProduceClipFromSource(const std::string& text, ClipReferenceResolver resolve = nullptr, void* user = nullptr)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        lines.emplace_back(n, line);
    core::string error;
    EXPECT_TRUE(ReadAnimationClipSource(lines, *clip, resolve, user, error)) << error.c_str();
    return clip;
}
