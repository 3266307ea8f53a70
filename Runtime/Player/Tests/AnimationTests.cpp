// The animation component in the player's object model (its class list and its batch-delete thread).
#include <gtest/gtest.h>

#include "Runtime/Player/Tests/PlayerObjectModel.h"

#include <atomic>

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/BatchDelete.h"

namespace
{
void OtherListener(void*, void*, int32_t)
{
}

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerObjectModel();
    }
    void TearDown() override
    {
        StopBatchDeleteThread();
        StopPlayerObjectModel();
    }
};

TEST_F(AnimationTest, ANewComponentHasTheDefaults)
{
    Animation* a = Object::Produce<Animation>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetClassID(), 111);
    EXPECT_TRUE(a->GetEnabled());
    EXPECT_FALSE(a->IsAddedToManager());
    EXPECT_EQ(a->GetWrapMode(), 0);
    EXPECT_TRUE(a->GetPlayAutomatically());
    EXPECT_FALSE(a->GetAnimatePhysics());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(a->GetCullingType(), 0);
    EXPECT_EQ(a->GetClipCount(), 0u);
    EXPECT_EQ(a->GetStateCount(), 0u);
    EXPECT_EQ(a->GetActiveStateCount(), 0);
    EXPECT_FALSE(a->IsInUpdateList());
    Object::Delete(a);
}

TEST_F(AnimationTest, DestroyingRemovesOnlyItsOwnCallbacksOnTheMainThread)
{
    // Plain objects stand in for the renderers: the events are the object model's.
    Object* renderers[3] = {Object::Produce<GameObject>(), Object::Produce<GameObject>(), Object::Produce<GameObject>()};
    Animation* a = Object::Produce<Animation>();
    Animation* other = Object::Produce<Animation>();
    for (Object* r : renderers)
    {
        a->AddCullingRenderer(*r);
        other->AddCullingRenderer(*r);
        Object::AddEvent(r, &OtherListener, nullptr);
    }
    Object::InvokeEvent(renderers[0], 0);
    EXPECT_TRUE(a->IsVisible());

    // A renderer destroyed first leaves the culling list through event kind 2.
    Object::Delete(renderers[1]);
    ASSERT_EQ(a->GetCullingRenderers().size(), 2u);
    EXPECT_EQ(a->GetCullingRenderers()[1], renderers[2]);

    CreateBatchDeleteThread();
    DestroyObject(a);
    // The callbacks are gone as soon as the main-thread phase has run, before the destructor.
    for (Object* r : {renderers[0], renderers[2]})
    {
        EXPECT_FALSE(Object::HasEvent(r, &Animation::OnRendererEvent, a));
        EXPECT_TRUE(Object::HasEvent(r, &Animation::OnRendererEvent, other));
        EXPECT_TRUE(Object::HasEvent(r, &OtherListener, nullptr));
    }
    StopBatchDeleteThread();
    Object::Delete(other);
    for (Object* r : {renderers[0], renderers[2]})
    {
        EXPECT_FALSE(Object::HasEvent(r, &Animation::OnRendererEvent, other));
        Object::Delete(r);
    }
}
}  // namespace
