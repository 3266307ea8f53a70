// The internal-call table: rows bind by their short name and a missing entry raises on every call,
// the managed members the rows make marshal their arguments and results, the one unwrap of
// engine-object wrappers, and JsonUtility.FromJson's native side.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Tests/CommaLocale.h"

namespace Json
{
// Exercises the path from managed members through call slots to native functions and back. A slot
// is resolved by name on use and keeps its entry; the members then carry structs, strings and
// wrappers across, and the JSON tests build a Leaf from text. Leaf has to be registered in the
// script image before the tests ask for its class. The tests work on objects they make themselves,
// so they don't depend on each other's order.
CV_NAMESPACE("Json");

class Leaf final : public System::Object
{
public:
    cv::Str label;
    int32_t n = 0;
    float ratio = 0.0f;
    CV_CLASS(Leaf, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(label, n, ratio));
};
}  // namespace Json

// Has external linkage, unlike the tests below, so that code setting up the script image can call
// it from elsewhere.
void RegisterInternalCallTestScripts(cv::Image* image)
{
    cv::RegisterClass<Json::Leaf>(image);
}

namespace
{
using InternalCallTable = BindingsTest;

TEST_F(InternalCallTable, RowsBindByShortNameAndAMissRaisesOnEveryCall)
{
    // The call comes before the look at the slot, because it is the call that is expected to leave
    // a resolved entry in cached.
    EXPECT_EQ(ICall_Object_GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
    EXPECT_NE(kICallSlot_Object_GetOffsetOfInstanceIDInCPlusPlusObject.cached, nullptr);
    cv::InternalCallSlot missing{"VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)", 0, nullptr};
    // The second attempt uses the same slot, so it shows that a first miss leaves nothing behind
    // that would be called or that would silence the error.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            CallInternal<void>(missing);
            // Reached only if the call returns; without it a miss that does nothing would pass.
            ADD_FAILURE();
        }
        catch (System::MissingMethodException* e)
        {
            EXPECT_TRUE(e->message == "VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)");
        }
    }
#ifndef NDEBUG
    LogCapture capture;
    // The name before the parentheses is that of the row called above, but what follows it
    // differs. Resolving directly, without a call, should give exactly one log line in a debug
    // build.
    cv::InternalCallSlot wrongSignature{"VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", 12345, nullptr};
    cv::ResolveSlot(wrongSignature);
    EXPECT_EQ(capture.Count(), 1u);
#endif
}

// Through the managed members: struct values both ways, struct arguments of static rows, bool
// results and arguments, strings, and wrappers as arguments and results.
TEST_F(InternalCallTable, MembersMarshalTheirArgumentsAndResults)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* child = MakeGameObject("Child", &TransformOf(parent));
    auto* p = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(parent)));
    auto* c = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(child)));

    p->set_position(Vector3f(1, 2, 3));
    // A quarter turn about y: sine and cosine of 45 degrees are both 0.7071, so the forward
    // direction (0, 0, 1) becomes (1, 0, 0). The position set before has no part in a direction.
    p->set_localRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    EXPECT_TRUE(Near(p->get_position(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(Near(p->TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0)));
    // The child's own rotation was not set, so its world rotation is the one it takes from the
    // parent.
    const Quaternionf rotation = c->get_rotation();
    EXPECT_NEAR(rotation.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(rotation.w, 0.70710678f, 1e-5f);

    EXPECT_TRUE(c->IsChildOf(p));
    EXPECT_FALSE(p->IsChildOf(c));
    // Compares pointers, so Find must hand back the very wrapper made for the child above and not
    // a second one for the same native transform.
    EXPECT_EQ(p->Find(CV_LIT(u"Child")), c);
    EXPECT_EQ(p->Find(CV_LIT(u"Nobody")), nullptr);
    EXPECT_EQ(c->get_parentInternal(), p);
    EXPECT_EQ(c->get_root(), p);
    EXPECT_EQ(p->get_childCount(), 1);
    EXPECT_TRUE(c->get_gameObject()->get_name() == "Child");
    c->get_gameObject()->set_name(CV_LIT(u"Renamed"));
    EXPECT_STREQ(child->GetName(), "Renamed");

    auto* g = static_cast<VexraEngine::GameObject*>(Wrap(child));
    g->SetActive(false);
    EXPECT_FALSE(g->get_activeSelf());
    g->SetActive(true);
    EXPECT_TRUE(g->get_activeSelf());

    // The original sits under a parent at (1, 2, 3), yet the clone must stand at exactly (0, 5,
    // 0): the position given is not offset by that parent.
    VexraEngine::Object* placed =
        VexraEngine::Object::Internal_InstantiateSingle(g, Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(placed, nullptr);
    m_Made.push_back(Native(placed)->GetInstanceID());
    EXPECT_TRUE(Near(TransformOf(static_cast<GameObject*>(Native(placed))).GetPosition(), Vector3f(0, 5, 0)));
    EXPECT_TRUE(VexraEngine::Object::DoesObjectWithInstanceIDExist(Native(placed)->GetInstanceID()));

    EXPECT_MANAGED_THROW(VexraEngine::Object::Internal_CloneSingle(nullptr), System::NullReferenceException, "");
}

TEST_F(InternalCallTable, UnwrapRaisesForNullAndDestroyedWrappers)
{
    // A new wrapper holds no native pointer yet, the state in which unwrapping must raise. An int
    // serves as the native object because the unwrap only hands the pointer back.
    VexraEngine::Object* wrapper = cv::New<VexraEngine::Object>();
    ScriptingObject* local = wrapper;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
    int native = 3;
    Scripting::SetNativePointerOfWrapper(wrapper, &native);
    EXPECT_EQ(ScriptingObjectToNative<int>(&local), &native);
    local = nullptr;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
}

// The generic form over the type's own object; numbers read the same under a locale with a
// decimal comma.
TEST_F(InternalCallTable, JsonUtilityReadsNumbersWhateverTheLocale)
{
    const cv::Str json = CV_LIT(u"{\"label\":\"x\",\"n\":3,\"ratio\":0.25}");
    EXPECT_EQ(VexraEngine::JsonUtility::FromJson<Json::Leaf>(cv::Str()), nullptr);
    // Stays in force until the test ends, so the parse below runs under it. 0.25 is exact in
    // binary, which allows the comparison without a tolerance.
    CommaLocale locale;
    Json::Leaf* leaf = VexraEngine::JsonUtility::FromJson<Json::Leaf>(json);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->n, 3);
    EXPECT_EQ(leaf->ratio, 0.25f);
    // Comes after the checks, so they run in either case; a run that could not set the locale is
    // then reported as skipped and not as passed.
    if (!locale.Active())
        GTEST_SKIP() << "no German locale could be made; read in the C locale";
}

TEST_F(InternalCallTable, JsonUtilityFromJsonMakesAnObjectOrRefuses)
{
    EXPECT_NE(cv::ResolveInternalCall("VexraEngine.JsonUtility::FromJson(System.String,System.Type)"), nullptr);
    System::Type* type = cv::TypeObjectForClass(Json::Leaf::StaticClass());
    auto* leaf = static_cast<Json::Leaf*>(ICall_JsonUtility_FromJson(CV_LIT(u"{\"label\":\"x\",\"n\":3}"), type));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->n, 3);
    EXPECT_EQ(ICall_JsonUtility_FromJson(CV_LIT(u""), type), nullptr);
    EXPECT_EQ(ICall_JsonUtility_FromJson(nullptr, type), nullptr);
    // Turns the outcome into one string. ArgumentNullException derives from ArgumentException, so
    // its handler must stand first or the general one would take it; the "null:" prefix tells a
    // parameter's name from a message.
    auto messageOf = [](ScriptingStringPtr json, System::Type* t) -> std::string {
        try
        {
            ICall_JsonUtility_FromJson(json, t);
        }
        catch (System::ArgumentNullException* e)
        {
            return "null:" + std::string(Scripting::StringToCoreString(e->paramName).c_str());
        }
        catch (System::ArgumentException* e)
        {
            return std::string(Scripting::StringToCoreString(e->message).c_str());
        }
        return "";
    };
    EXPECT_EQ(messageOf(CV_LIT(u"{}"), nullptr), "null:type");
    EXPECT_EQ(messageOf(CV_LIT(u"{}"), cv::TypeObjectForClass(VexraEngine::Transform::StaticClass())),
              "Cannot deserialize JSON to new instances of type 'Transform.'");
    // Ends right after the colon, which is a parse error, whereas the array in the next check is
    // valid JSON of the wrong kind; the two must give different messages.
    EXPECT_EQ(messageOf(CV_LIT(u"{\"n\":"), type), "JSON parse error: Invalid value.");
    EXPECT_EQ(messageOf(CV_LIT(u"[1]"), type), "JSON must represent an object type.");
}
}  // namespace
