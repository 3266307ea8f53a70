// The humanoid rig of HumanoidRig.h through a whole evaluation: a fixed muscle pose placed on the
// skeleton (HumanPoseToSkeleton), the IK pass with a look-at target and both feet's goals, then the
// limb twists spread; the global bone positions are logged against Golden/Humanoid.txt (numbers
// within 1e-4), for the whole rig and for the rig without Chest, UpperChest, Neck and eyes.
// VEXRA_WRITE_GOLDEN=1 in the environment rewrites the file instead.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/AnimationEvaluation/HumanIK.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"
#include "Runtime/AnimationEvaluation/Tests/HumanoidRig.h"

using namespace orvane;
using namespace orvane::human;
using humanoid_rig::HumanoidRig;

namespace
{
const char* const kGoldenPath = VEXRA_SOURCE_DIR "/Runtime/AnimationEvaluation/Tests/Golden/Humanoid.txt";

std::string NodeName(const HumanoidRig& rig, uint32_t node)
{
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (rig.Node(b) == int(node))
            return HumanBoneName(b);
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 15; ++i)
            if ((h == 0 ? *rig.human->m_LeftHand : *rig.human->m_RightHand).m_HandBoneIndex[i] == int32_t(node))
                return std::string(h == 0 ? "Left" : "Right") + FingerName(i / 3) + PhalangeName(i % 3);
    return "Root";
}

std::string Evaluate(bool reduced, HumanoidRig& rig)
{
    const HumanPose pose = humanoid_rig::FixturePose();
    HumanPose work;
    humanoid_rig::RunRetargetAndIK(rig, pose, work);
    std::ostringstream log;
    log << (reduced ? "rig without Chest UpperChest Neck eyes" : "rig whole") << "\n";
    char line[160];
    for (uint32_t n = 0; n < rig.Count(); ++n)
    {
        const math::float3& t = rig.global->m_X[n].t;
        std::snprintf(line, sizeof(line), "%s %.6f %.6f %.6f\n", NodeName(rig, n).c_str(), t.x, t.y, t.z);
        log << line;
    }
    return log.str();
}

struct LoggedNode
{
    std::string name;
    double x = 0, y = 0, z = 0;
    bool position = false;  // a "name x y z" line, else a heading
};

std::vector<LoggedNode> ParseLog(const std::string& text)
{
    std::vector<LoggedNode> nodes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        LoggedNode n;
        char name[96];
        n.position = std::sscanf(line.c_str(), "%95s %lf %lf %lf", name, &n.x, &n.y, &n.z) == 4;
        n.name = n.position ? name : line;
        nodes.push_back(n);
    }
    return nodes;
}

// The same headings and node names in the same order, positions within 1e-4.
void ExpectLogsMatch(const std::string& actual, const std::string& golden)
{
    const std::vector<LoggedNode> a = ParseLog(actual), g = ParseLog(golden);
    ASSERT_EQ(a.size(), g.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ(a[i].name, g[i].name) << "line " << i + 1;
        ASSERT_EQ(a[i].position, g[i].position) << "line " << i + 1;
        const double d = std::max({std::fabs(a[i].x - g[i].x), std::fabs(a[i].y - g[i].y), std::fabs(a[i].z - g[i].z)});
        EXPECT_LE(d, 1e-4) << "line " << i + 1 << ": " << a[i].name;
    }
}
}  // namespace

TEST(HumanoidGolden, APoseThroughRetargetLookAtGoalsAndTwistMatchesItsGolden)
{
    std::string log;
    for (const bool reduced : {false, true})
    {
        HumanoidRig rig(reduced);
        log += Evaluate(reduced, rig);
        // Independently of the golden: the feet stand on their goals, nothing is not a number.
        const HumanPose pose = humanoid_rig::FixturePose();
        for (int g = 0; g < 2; ++g)
        {
            const math::float3& foot = rig.global->m_X[rig.Node(g == 0 ? kLeftFoot : kRightFoot)].t;
            const skeleton::Axes& axes = rig.skeleton->m_AxesArray[rig.skeleton->m_Node[rig.Node(g == 0 ? kLeftFoot : kRightFoot)].m_AxesId];
            const math::float4& q = pose.m_GoalArray[g].m_X.q;
            const Eigen::Vector3d target = Eigen::Vector3d(pose.m_GoalArray[g].m_X.t.x, pose.m_GoalArray[g].m_X.t.y, pose.m_GoalArray[g].m_X.t.z) +
                                           Eigen::Quaterniond(q.w, q.x, q.y, q.z) * Eigen::Vector3d(-axes.m_Length, 0, 0);
            EXPECT_LT((Eigen::Vector3d(foot.x, foot.y, foot.z) - target).norm(), 2e-3) << g << (reduced ? " reduced" : "");
        }
        for (uint32_t n = 0; n < rig.Count(); ++n)
            ASSERT_TRUE(std::isfinite(rig.global->m_X[n].t.x + rig.global->m_X[n].t.y + rig.global->m_X[n].t.z)) << n;
    }
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1")
    {
        std::ofstream(kGoldenPath) << log;
        GTEST_SKIP() << "wrote " << kGoldenPath;
    }
    std::ifstream file(kGoldenPath);
    ASSERT_TRUE(file.good()) << kGoldenPath;
    std::stringstream golden;
    golden << file.rdbuf();
    ExpectLogsMatch(log, golden.str());
}
