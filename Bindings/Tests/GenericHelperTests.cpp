// The generic helpers beside the engine interface: event data taken as the type a handler
// expects, and a game object's component found or added.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "ScriptingAPI/GenericHelpers.h"

namespace
{
using VexraEngine::EventDataAs;
using VexraEngine::GetOrAddComponent;

class GenericHelperTest : public BindingsTest
{
};

TEST_F(GenericHelperTest, EventDataIsHandedOnOnlyAsItsOwnTypeOrABase)
{
    System::Object* derived = cv::New<System::ArgumentException>();
    EXPECT_EQ(EventDataAs<System::Exception>(derived), derived) << "a class derived from T";
    EXPECT_EQ(EventDataAs<System::ArgumentException>(derived), derived) << "T itself";
    try
    {
        EventDataAs<System::ArgumentException>(cv::Str("text").Get());
        ADD_FAILURE() << "no exception";
    }
    catch (System::ArgumentException* e)
    {
        EXPECT_EQ(std::string(Scripting::StringToCoreString(e->message.Get()).c_str()),
                  "The event data of type System.String is not a System.ArgumentException.");
    }
    EXPECT_THROW(EventDataAs<System::Exception>(nullptr), System::NullReferenceException*);
}

TEST_F(GenericHelperTest, GetOrAddComponentAddsOneOnlyWhenNoLiveComponentIsThere)
{
    GameObject* host = MakeGameObject("Host");
    auto* gameObject = static_cast<VexraEngine::GameObject*>(Wrap(host));
    // Already there: the same component, nothing added.
    const size_t before = host->GetComponentCount();
    EXPECT_EQ(GetOrAddComponent<VexraEngine::Transform>(gameObject), Wrap(&TransformOf(host)));
    EXPECT_EQ(host->GetComponentCount(), before);
    // Missing: added once, found the second time.
    VexraEngine::CanvasGroup* added = GetOrAddComponent<VexraEngine::CanvasGroup>(gameObject);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(static_cast<System::Object*>(added)->CvEqualsNull());
    EXPECT_EQ(host->GetComponentCount(), before + 1);
    EXPECT_EQ(GetOrAddComponent<VexraEngine::CanvasGroup>(gameObject), added);
    EXPECT_EQ(host->GetComponentCount(), before + 1);
    // A destroyed one counts as missing: a new one takes its place.
    DestroyObject(Native(added));
    VexraEngine::CanvasGroup* replaced = GetOrAddComponent<VexraEngine::CanvasGroup>(gameObject);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, added);
    EXPECT_FALSE(static_cast<System::Object*>(replaced)->CvEqualsNull());
    EXPECT_EQ(host->GetComponentCount(), before + 1);
    EXPECT_THROW(GetOrAddComponent<VexraEngine::CanvasGroup>(nullptr), System::NullReferenceException*);
}
}  // namespace
