/*
 * Holds an avatar's constant in the object's own arena and tells the registered users when it
 * changes. A read fills the constant through Transfer, then CheckConstant keeps it, marks its
 * human part refused or empties the avatar. SetAvatarConstant and CheckConsistency go through the
 * same check, so IsHuman reflects its last verdict. The root motion functions work only on the
 * constant, values and scratch poses passed to them.
 */
#include "Runtime/Animation/Avatar.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Avatar)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Avatar)

using orvane::animation::AvatarConstant;

namespace
{
// The first block reserved for a read is at most this large: a stored size is a hint, not a
// promise, and larger constants grow the arena block by block.
constexpr uint64_t kMaxReservedAvatarBlock = 1u << 20;
}  // namespace

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Allocator(label, 4096), m_Users(label) {}

Avatar::~Avatar() = default;

// Lends m_Allocator to the transfer as user data while the constant is transferred, and puts the
// previous user data back afterwards. A type tree build only needs the layout, so without a
// constant it describes a temporary one and allocates nothing here.
template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    void* previous = transfer.GetUserData();
    transfer.SetUserData(static_cast<orvane::memory::Allocator*>(&m_Allocator));
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        AvatarConstant description;
        transfer.Transfer(m_Avatar != nullptr ? *m_Avatar : description, "m_Avatar");
    }
    else
    {
        // Writing an empty avatar also creates a default constant, so "m_Avatar" is still
        // transferred.
        if (m_Avatar == nullptr)
        {
            if (transfer.IsReading())
            {
                m_HumanRefused = false;
                // A stored size of 200,000 reserves 200,000 bytes; 5,000,000 reserves only
                // 1,048,576.
                m_Allocator.Reserve(std::min<uint64_t>(m_AvatarSize, kMaxReservedAvatarBlock));
            }
            m_Avatar = orvane::blob::NewBlobElements<AvatarConstant>(&m_Allocator, 1);
        }
        if (m_Avatar != nullptr)
            transfer.Transfer(*m_Avatar, "m_Avatar");
    }
    transfer.SetUserData(previous);
    if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuilder>)
        if (transfer.IsReading())
        {
            bool failed = false;
            if constexpr (requires { transfer.HasFailed(); })
                failed = transfer.HasFailed();
            // Clearing first makes CheckConstant return at once on null, so a cut-off read logs
            // one error and its half-filled constant is never examined.
            if (failed && m_Avatar != nullptr)
            {
                ErrorStringObject(Format("Avatar '%s' has damaged data (its data ends early): it loads empty.", GetName()).c_str(),
                                  GetInstanceID());
                ClearConstant();
            }
            CheckConstant();
        }
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && !m_HumanRefused && orvane::animation::HasHuman(*m_Avatar);
}

// The old refusal belonged to the previous constant, so it is dropped before the check. Users are
// told last and see the outcome, which may be an empty avatar. Null is accepted and forces the
// size to 0.
void Avatar::SetAvatarConstant(AvatarConstant* constant, uint32_t size)
{
    m_Avatar = constant;
    m_AvatarSize = constant != nullptr ? size : 0;
    m_HumanRefused = false;
    CheckConstant();
    NotifyUsers(kOnDidModifyAvatar);
}

// Releases the whole arena, so every pointer into the constant is dead afterwards. Sends no
// message; callers that need one send it themselves.
void Avatar::ClearConstant()
{
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    m_HumanRefused = false;
    m_Allocator.Release();
}

// Damage to the constant empties the avatar; a bad human part only sets m_HumanRefused. This
// function never resets that flag, so callers do it before checking a changed constant.
void Avatar::CheckConstant()
{
    if (m_Avatar == nullptr)
        return;
    if (const char* reason = orvane::animation::CheckAvatarConstant(*m_Avatar))
    {
        ErrorStringObject(Format("Avatar '%s' has damaged data (%s): it loads empty.", GetName(), reason).c_str(),
                          GetInstanceID());
        ClearConstant();
        return;
    }
    if (const char* reason = orvane::animation::CheckAvatarHuman(*m_Avatar))
    {
        ErrorStringObject(
            Format("Avatar '%s' cannot be used as a humanoid (%s): it stays generic.", GetName(), reason).c_str(),
            GetInstanceID());
        m_HumanRefused = true;
    }
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr || !orvane::animation::HasHuman(*m_Avatar) || m_Avatar->m_AvatarSkeleton.IsNull())
        return;
    // A human-to-avatar map of the wrong size is rebuilt from the node ids.
    const orvane::skeleton::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    // Only the count is compared: a map of the right size is kept whatever it holds. With 25 human
    // nodes and a stored count of 20, a new map of 25 is built.
    if (m_Avatar->m_HumanSkeletonIndexCount == human.m_Count)
        return;
    int32_t* map = orvane::blob::NewBlobElements<int32_t>(&m_Allocator, human.m_Count);
    if (map == nullptr)
        return;
    orvane::skeleton::MapSkeletonNodeIndices(map, human, *m_Avatar->m_AvatarSkeleton);
    m_Avatar->m_HumanSkeletonIndexArray.Set(map);
    m_Avatar->m_HumanSkeletonIndexCount = human.m_Count;
    // The refusal was judged with the old map, so it is judged anew.
    m_HumanRefused = false;
    CheckConstant();
}

// Rewrites the local transform of the chain's last node g so that it keeps its place once the root
// carries the motion. Without rotation, a bone at x = 5 directly under a root moved by 3 gets
// local x = 2. poseA holds locals, poseB globals.
void Avatar::RootMotionBoneCompensation(const AvatarConstant& constant, const orvane::animation::SkeletonTQSMap* indexes,
                                        const orvane::math::xform& motion, orvane::animation::TransformValues& values,
                                        orvane::skeleton::SkeletonPose& poseA, orvane::skeleton::SkeletonPose& poseB)
{
    using namespace orvane;
    if (constant.m_RootMotionSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull())
        return;
    const skeleton::Skeleton& chain = *constant.m_RootMotionSkeleton;
    const int32_t d = static_cast<int32_t>(chain.m_Count);
    // The root alone: its own values are never touched.
    if (d < 2)
        return;
    const int32_t g = d - 1;
    const int32_t* toAvatar = constant.m_RootMotionSkeletonIndexArray.Get();
    // With the root at identity, poseB gives g's place before the motion.
    poseA.m_X[0] = math::xform();
    animation::ValuesToSkeletonPoseAlongParents(chain, *constant.m_AvatarSkeletonPose, values, indexes, toAvatar, poseA, g, 0);
    skeleton::LocalToGlobalXformPose(chain, poseA, poseB);
    poseA.m_X[0] = motion;
    // Stops at d - 2 so that poseB keeps the old global of g while its ancestors take up the
    // motion. When skipped, the ancestors keep their old globals too and g gets its own local
    // back.
    if (constant.m_RootMotionBoneIndex > 0)
        skeleton::LocalToGlobalChain(chain, poseA, poseB, d - 2, 0);
    const int32_t parent = chain.m_Node[g].m_ParentId;
    poseA.m_X[g] = math::InverseCompose(poseB.m_X[parent], poseB.m_X[g]);
    poseA.m_X[0] = math::xform();
    animation::SkeletonPoseToValuesAlongParents(chain, poseA, indexes, toAvatar, values, g, 0);
}

// Each value set is compensated with its own motion. The scratch poses are refilled by each call,
// so they can be shared.
void Avatar::RootMotionBoneCompensationSet(const AvatarConstant& constant, const orvane::animation::SkeletonTQSMap* indexes,
                                           const orvane::animation::MotionOutput& motion, orvane::animation::TransformValues& current,
                                           orvane::animation::TransformValues& start, orvane::animation::TransformValues& stop,
                                           orvane::skeleton::SkeletonPose& poseA, orvane::skeleton::SkeletonPose& poseB,
                                           bool withStartStop)
{
    if (withStartStop)
    {
        RootMotionBoneCompensation(constant, indexes, motion.motionStartX, start, poseA, poseB);
        RootMotionBoneCompensation(constant, indexes, motion.motionStopX, stop, poseA, poseB);
    }
    RootMotionBoneCompensation(constant, indexes, motion.motionX, current, poseA, poseB);
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsers(kOnDidModifyAvatar);
}

// Users are told while the list and the constant still exist; after that both are dropped.
void Avatar::MainThreadCleanup()
{
    NotifyUsers(kOnDidModifyAvatar);
    m_Users.clear();
    ClearConstant();
    Super::MainThreadCleanup();
}

// An id is stored once however often it is added, so a single RemoveUser undoes repeated adds.
void Avatar::AddUser(Object& user)
{
    const int32_t id = user.GetInstanceID();
    if (std::find(m_Users.begin(), m_Users.end(), id) == m_Users.end())
        m_Users.push_back(id);
}

void Avatar::RemoveUser(Object& user)
{
    auto it = std::find(m_Users.begin(), m_Users.end(), user.GetInstanceID());
    if (it != m_Users.end())
        m_Users.erase(it);
}

void Avatar::NotifyUsers(const MessageIdentifier& message)
{
    NotifyUserList(m_Users, message);
}
