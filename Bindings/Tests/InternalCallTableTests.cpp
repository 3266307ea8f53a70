// The internal-call table: rows bind by their short name and a missing entry raises on every call,
// the one unwrap of engine-object wrappers, and JsonUtility.FromJson's native side.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"

namespace Json
{
CV_NAMESPACE("Json");

class Leaf final : public System::Object
{
public:
    cv::Str label;
    int32_t n = 0;
    CV_CLASS(Leaf, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(label, n));
};
}  // namespace Json

void RegisterInternalCallTestScripts(cv::Image* image)
{
    cv::RegisterClass<Json::Leaf>(image);
}

namespace
{
using InternalCallTable = BindingsTest;

TEST_F(InternalCallTable, RowsBindByShortNameAndAMissRaisesOnEveryCall)
{
    EXPECT_EQ(ICall_Object_GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
    EXPECT_NE(kICallSlot_Object_GetOffsetOfInstanceIDInCPlusPlusObject.cached, nullptr);
    cv::InternalCallSlot missing{"VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)", 0, nullptr};
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            CallInternal<void>(missing);
            ADD_FAILURE();
        }
        catch (System::MissingMethodException* e)
        {
            EXPECT_TRUE(e->message == "VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)");
        }
    }
#ifndef NDEBUG
    LogCapture capture;
    cv::InternalCallSlot wrongSignature{"VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", 12345, nullptr};
    cv::ResolveSlot(wrongSignature);
    EXPECT_EQ(capture.Count(), 1u);
#endif
}

TEST_F(InternalCallTable, UnwrapRaisesForNullAndDestroyedWrappers)
{
    VexraEngine::Object* wrapper = cv::New<VexraEngine::Object>();
    ScriptingObject* local = wrapper;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
    int native = 3;
    Scripting::SetNativePointerOfWrapper(wrapper, &native);
    EXPECT_EQ(ScriptingObjectToNative<int>(&local), &native);
    local = nullptr;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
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
    EXPECT_EQ(messageOf(CV_LIT(u"{\"n\":"), type), "JSON parse error: Invalid value.");
    EXPECT_EQ(messageOf(CV_LIT(u"[1]"), type), "JSON must represent an object type.");
}
}  // namespace
