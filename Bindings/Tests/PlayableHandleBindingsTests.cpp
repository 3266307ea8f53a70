// VexraEngine.Experimental.Director.PlayableHandle.IsValidInternal: a handle is valid while its node
// lives with the version the handle carries.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/PlayableHandle.h"

namespace
{
using VexraEngine::Experimental::Director::PlayableHandle;

class PlayableHandleBindings : public BindingsTest
{
};

TEST_F(PlayableHandleBindings, AHandleIsValidWhileItsNodeKeepsTheVersion)
{
    PlayableNode node;
    node.m_Version = 7;
    PlayableHandle handle;
    EXPECT_FALSE(handle.IsValid()) << "no node";
    handle.m_Handle = &node;
    handle.m_Version = 7;
    EXPECT_TRUE(handle.IsValid());
    node.m_Version = 8;   // the node was reused
    EXPECT_FALSE(handle.IsValid());
    handle.m_Version = 8;
    EXPECT_TRUE(handle.IsValid());
    handle.m_Handle = nullptr;
    EXPECT_FALSE(handle.IsValid());
}
}  // namespace

namespace
{
using VexraEngine::Experimental::Director::AnimatorControllerPlayable;

// Handles are equal when both the node and the version are; a boxed handle of another value or a
// box of another type is unequal; the hash is the node's hash XOR the version.
TEST_F(PlayableHandleBindings, HandlesAreEqualOnlyWithTheSameNodeAndVersion)
{
    PlayableNode nodes[2];
    struct Case
    {
        void* node;
        int32_t version;
        bool equal;
    };
    const Case cases[] = {{&nodes[0], 3, true}, {&nodes[0], 4, false}, {&nodes[1], 3, false}, {nullptr, 3, false}};
    PlayableHandle base;
    base.m_Handle = &nodes[0];
    base.m_Version = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        PlayableHandle other;
        other.m_Handle = c.node;
        other.m_Version = c.version;
        EXPECT_EQ(PlayableHandle::op_Equality(base, other), c.equal);
        EXPECT_EQ(PlayableHandle::op_Inequality(base, other), !c.equal);
        EXPECT_EQ(base.Equals(cv::BoxValue(other)), c.equal);
    }
    EXPECT_FALSE(base.Equals(cv::BoxValue(int32_t{3})));
    EXPECT_FALSE(base.Equals(nullptr));
    const uint64_t pointer = reinterpret_cast<uintptr_t>(&nodes[0]);
    EXPECT_EQ(base.GetHashCode(), static_cast<int32_t>(uint32_t(pointer) ^ uint32_t(pointer >> 32)) ^ 3);
}

// Clip information into a null list raises ArgumentNullException ("clips") before the internal
// call, which would have refused the default handle with ArgumentException.
TEST_F(PlayableHandleBindings, ClipInformationIntoANullListRaisesBeforeTheHandleCheck)
{
    AnimatorControllerPlayable playable;
    for (bool current : {true, false})
    {
        SCOPED_TRACE(current);
        try
        {
            if (current)
                playable.GetCurrentAnimatorClipInfo(0, nullptr);
            else
                playable.GetNextAnimatorClipInfo(0, nullptr);
            ADD_FAILURE() << "no exception";
        }
        catch (System::Exception* error)
        {
            ASSERT_EQ(error->GetClass(), System::ArgumentNullException::StaticClass());
            EXPECT_EQ(Utf8Of(error->paramName), "clips");
        }
    }
    try
    {
        playable.GetCurrentAnimatorClipInfo(0, cv::Array<int32_t>::New(1));
        ADD_FAILURE() << "no exception";
    }
    catch (System::Exception* error)
    {
        EXPECT_NE(error->GetClass(), System::ArgumentNullException::StaticClass()) << "a list reaches the handle check";
    }
}
}  // namespace
