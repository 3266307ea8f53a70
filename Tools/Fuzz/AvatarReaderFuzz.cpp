// Fuzz target of the avatar reader: any bytes read as an Avatar in the plain, the byte-swapped and
// the type-tree-checked kind (against the avatar's own layout). Whatever the reader keeps, the
// skeleton kernels then walk it (whole-pose transforms of the avatar and human skeletons, the
// axes conversions of every node, the human bones' chains, a whole humanoid evaluation of pose,
// IK and twists), and the result is written again.
// Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own
// main runs the files named on the command line, then random mutations of built-in seed avatars
// (generic and humanoid, in both byte orders).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/AnimationEvaluation/HumanIK.h"
#include "Runtime/AnimationEvaluation/HumanRetarget.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
constexpr ClassListEntry kAvatarFuzzClasses[] = {
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},
};
constinit ClassType gAvatarFuzzClassRecords[std::size(kAvatarFuzzClasses)];
const ClassList& AvatarFuzzClassList()
{
    static const ClassList list = {kAvatarFuzzClasses, static_cast<int32_t>(std::size(kAvatarFuzzClasses)),
                                   gAvatarFuzzClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

TypeTree& AvatarLayout()
{
    static TypeTree tree;
    return tree;
}

Avatar* SeedAvatar(bool humanoid)
{
    Avatar* avatar = Object::Produce<Avatar>();
    avatartest::RigOptions options;
    options.humanoid = humanoid;
    orvane::animation::AvatarConstant* constant = avatartest::BuildRig(avatar->GetAllocator(), options);
    // Give a few nodes axes so that the axes records are stored and walked.
    orvane::skeleton::Skeleton* rig = constant->m_AvatarSkeleton.Get();
    orvane::skeleton::Skeleton* withAxes = orvane::skeleton::AllocSkeleton(rig->m_Count, 3, avatar->GetAllocator());
    orvane::skeleton::CopySkeletonData(*rig, *withAxes);
    withAxes->m_AxesCount = 3;
    for (uint32_t i = 0; i < 3; ++i)
    {
        withAxes->m_Node[i + 2].m_AxesId = static_cast<int32_t>(i);
        withAxes->m_AxesArray[i].m_Type = i;
    }
    constant->m_AvatarSkeleton.Set(withAxes);
    avatar->SetAvatarConstant(constant, 8192);
    return avatar;
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartFuzzMainThread();
    StartClipObjectModel(AvatarFuzzClassList());
    Avatar* avatar = SeedAvatar(true);
    GenerateTypeTree(*avatar, AvatarLayout(), kNoTransferOptions);
    Object::Delete(avatar);
}

void WalkSkeleton(const orvane::skeleton::Skeleton& skeleton, orvane::memory::Allocator& allocator)
{
    using namespace orvane::skeleton;
    SkeletonPose* local = AllocXformPose(skeleton, allocator);
    SkeletonPose* global = AllocXformPose(skeleton, allocator);
    if (local == nullptr || global == nullptr)
        return;
    LocalToGlobalXformPose(skeleton, *local, *global);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const orvane::math::float3 v = RotationToAxes(skeleton, *local, static_cast<int32_t>(i));
        AxesToRotation(skeleton, *local, v, static_cast<int32_t>(i));
        GlobalToLocalChain(skeleton, *global, *local, static_cast<int32_t>(i), 0);
    }
}

void Walk(Avatar& avatar)
{
    const orvane::animation::AvatarConstant* constant = avatar.GetAvatarConstant();
    if (constant == nullptr)
        return;
    orvane::memory::ChainedAllocator scratch(MemLabel::Test);
    WalkSkeleton(*constant->m_AvatarSkeleton, scratch);
    if (!avatar.IsHuman())
        return;
    const orvane::human::Human& human = *constant->m_Human;
    const orvane::skeleton::Skeleton& skeleton = *human.m_Skeleton;
    WalkSkeleton(skeleton, scratch);
    // The required bones are there: a limb chain of each arm and leg solves.
    orvane::skeleton::SkeletonPose* local = orvane::skeleton::AllocXformPose(skeleton, scratch);
    orvane::skeleton::SkeletonPose* global = orvane::skeleton::AllocXformPose(skeleton, scratch);
    const int limbs[4][3] = {{orvane::human::kLeftUpperLeg, orvane::human::kLeftLowerLeg, orvane::human::kLeftFoot},
                             {orvane::human::kRightUpperLeg, orvane::human::kRightLowerLeg, orvane::human::kRightFoot},
                             {orvane::human::kLeftUpperArm, orvane::human::kLeftLowerArm, orvane::human::kLeftHand},
                             {orvane::human::kRightUpperArm, orvane::human::kRightLowerArm, orvane::human::kRightHand}};
    orvane::skeleton::LocalToGlobalXformPose(skeleton, *local, *global);
    for (const auto& limb : limbs)
        orvane::skeleton::SolveTwoBoneChain(skeleton, human.m_HumanBoneIndex[limb[0]], human.m_HumanBoneIndex[limb[1]],
                                            human.m_HumanBoneIndex[limb[2]], orvane::math::float3{0.1f, 0.2f, 0.3f, 0},
                                            *local, *global, 1.0f);
    // And a whole humanoid evaluation: a muscle pose placed on the skeleton (with a second pose),
    // the IK pass with look-at and every goal, the limb twists.
    orvane::skeleton::SkeletonPose* spare = orvane::skeleton::AllocXformPose(skeleton, scratch);
    if (spare == nullptr)
        return;
    orvane::human::HumanPose pose, work;
    for (int i = 0; i < orvane::human::kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.8f * std::sin(1.3f * float(i));
    for (int i = 0; i < orvane::human::kHandDoFCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0.5f * std::cos(float(i));
    for (int i = 0; i < orvane::human::kTDoFCount; ++i)
        pose.m_TDoFArray[i] = {0.01f, -0.02f, 0.01f, 0};
    for (orvane::human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X.t = {0.2f, 0.4f, 0.1f, 0};
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
    }
    pose.m_LookAtPosition = {0.3f, 1.5f, 1.0f, 0};
    pose.m_LookAtWeight = {1, 1, 1, 1};
    orvane::human::HumanPoseToSkeleton(human, pose, &pose, orvane::math::xform(), work, *local, *global);
    orvane::skeleton::LocalToGlobalXformPose(skeleton, *local, *global);
    orvane::human::SolveHumanIK(human, work, *local, *global, *spare);
    orvane::human::DistributeLimbTwists(human, *local, *spare);
    orvane::human::SkeletonToHumanPose(human, *local, *global, work);
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    // What the reader reports about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    TransferBytes bytes(MemLabel::Test);
    bytes.assign(data, data + size);
    for (int kind = 0; kind < 3; ++kind)
    {
        Avatar* avatar = Object::Produce<Avatar>();
        if (kind == 2)
            ReadClipChecked(*avatar, bytes, AvatarLayout());
        else
            ReadObjectBytes(*avatar, bytes, kind == 1 ? kSwapEndianess : kNoTransferOptions);
        avatar->CheckConsistency();
        Walk(*avatar);
        WriteObjectBytes(*avatar);
        Object::Delete(avatar);
    }
}

std::vector<std::string> Seeds()
{
    Start();
    std::vector<std::string> seeds;
    for (bool humanoid : {false, true})
    {
        Avatar* avatar = SeedAvatar(humanoid);
        const TransferBytes bytes = WriteObjectBytes(*avatar);
        TypeTree tree;
        GenerateTypeTree(*avatar, tree, kNoTransferOptions);
        const TransferBytes swapped = SwappedClip(bytes, tree);
        seeds.emplace_back(bytes.begin(), bytes.end());
        seeds.emplace_back(swapped.begin(), swapped.end());
        Object::Delete(avatar);
    }
    return seeds;
}

const FuzzTarget kTarget{"avatar reader", &Run, &Seeds, 1000, &MutateEdits, &StopClipObjectModel};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
