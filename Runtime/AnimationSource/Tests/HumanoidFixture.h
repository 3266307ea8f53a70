#pragma once
// The fixture humanoid of Tests/Avatars/humanoid.avatar (a T pose of the 25 body bones and both
// hands, its human skeleton the avatar skeleton) read into an avatar the caller deletes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"

namespace humanoidfixture
{
inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixture humanoid, kept in objects; null (with a failure) when it does not read as a human.
inline Avatar* ReadFixtureHumanoid(std::vector<Object*>& objects)
{
    Avatar* avatar = Object::Produce<Avatar>();
    objects.push_back(avatar);
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(ReadText(VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Avatars/humanoid.avatar"));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        lines.emplace_back(n, line);
    core::string error;
    EXPECT_TRUE(ReadAvatarSource(lines, *avatar, error)) << error.c_str();
    EXPECT_TRUE(avatar->IsHuman());
    return avatar->IsHuman() ? avatar : nullptr;
}
}  // namespace humanoidfixture
