// Fuzz target of the avatar reader: any bytes read as an Avatar in the plain, the byte-swapped and
// the type-tree-checked kind (against the avatar's own layout). Whatever the reader keeps, the
// skeleton kernels then walk it (whole-pose transforms of the avatar and human skeletons, the
// axes conversions of every node, the human bones' chains), and the result is written again.
// Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own
// main runs the files named on the command line, then random mutations of built-in seed avatars
// (generic and humanoid, in both byte orders).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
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
