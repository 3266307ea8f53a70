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
