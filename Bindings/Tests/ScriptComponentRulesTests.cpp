// A script's own component rules when a script adds it to a game object: the components its class
// requires (engine classes and scripts, added first), and at most one of a single-instance kind,
// as the engine assembly's attribute helper reads them from the class and its bases.
#include "Bindings/Tests/BindingsTestFixture.h"

namespace RuleProbe
{
CV_NAMESPACE("RuleProbe");
using VexraEngine::DisallowMultipleInclusionAttribute;
using VexraEngine::RequiredComponentsAttribute;

// Requires a light.
class Lamp : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Lamp, VexraEngine::MonoBehaviour,
             cvb.ClassAttribute(RequiredComponentsAttribute::StaticClass(), {VexraEngine::Light::StaticClass()}));
};
// Inherits the requirement.
class Spotlight final : public Lamp
{
public:
    CV_CLASS(Spotlight, Lamp);
};
// A plain script, and one below it with a requirement of its own (two levels below MonoBehaviour).
class Plain : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Plain, VexraEngine::MonoBehaviour);
};
class TallLamp final : public Plain
{
public:
    CV_CLASS(TallLamp, Plain,
             cvb.ClassAttribute(RequiredComponentsAttribute::StaticClass(), {VexraEngine::Light::StaticClass()}));
};
// A script no script object is ever made for.
class Unscripted final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Unscripted, VexraEngine::MonoBehaviour);
};
// Requires a script (itself requiring a light), a camera, and a script without script object.
class Rig final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Rig, VexraEngine::MonoBehaviour,
             cvb.ClassAttribute(RequiredComponentsAttribute::StaticClass(),
                                {Lamp::StaticClass(), VexraEngine::Camera::StaticClass(), Unscripted::StaticClass()}));
};
// One per game object, counting derived scripts.
class Manager : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Manager, VexraEngine::MonoBehaviour, cvb.ClassAttribute(DisallowMultipleInclusionAttribute::StaticClass()));
};
class SubManager final : public Manager
{
public:
    CV_CLASS(SubManager, Manager, cvb.ClassAttribute(DisallowMultipleInclusionAttribute::StaticClass()));
};
}  // namespace RuleProbe

void RegisterComponentRuleTestScripts(cv::Image* image)
{
    cv::RegisterClass<RuleProbe::Lamp>(image);
    cv::RegisterClass<RuleProbe::Spotlight>(image);
    cv::RegisterClass<RuleProbe::Plain>(image);
    cv::RegisterClass<RuleProbe::TallLamp>(image);
    cv::RegisterClass<RuleProbe::Unscripted>(image);
    cv::RegisterClass<RuleProbe::Rig>(image);
    cv::RegisterClass<RuleProbe::Manager>(image);
    cv::RegisterClass<RuleProbe::SubManager>(image);
}

namespace
{
using VexraEngine::AttributeHelperEngine;

class ScriptComponentRules : public BindingsTest
{
protected:
    // GameObject.AddComponent(type) as a script calls it.
    ScriptingObject* AddByScript(GameObject* gameObject, const cv::Class* klass)
    {
        return ICall_GameObject_Internal_AddComponentWithType(Wrap(gameObject),
                                                              Scripting::TypeObjectForClass(const_cast<cv::Class*>(klass)));
    }
    // The game object's components by class name, scripts by their class.
    static std::vector<std::string> Components(GameObject* gameObject)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (component.Is<MonoBehaviour>())
                names.push_back(static_cast<MonoBehaviour&>(component).GetScriptClass()->name);
            else
                names.push_back(component.GetClassName());
        }
        return names;
    }
    // The helper's answer as class names ("null" for a null element), or {"(none)"}.
    static std::vector<std::string> Required(const cv::Class* klass)
    {
        cv::Array<System::Type*>* types =
            AttributeHelperEngine::GetRequiredComponents(cv::TypeObjectForClass(klass));
        if (types == nullptr)
            return {"(none)"};
        std::vector<std::string> names;
        for (int32_t i = 0; i < types->Length(); ++i)
            names.push_back((*types)[i] != nullptr ? cv::ClassFromTypeObject((*types)[i])->name : "null");
        return names;
    }
};

TEST_F(ScriptComponentRules, TheAttributeHelperReadsRequirementsAndTheSingleInstanceClass)
{
    using namespace RuleProbe;
    using Names = std::vector<std::string>;
    EXPECT_EQ(Required(Lamp::StaticClass()), (Names{"Light", "null", "null"}));
    EXPECT_EQ(Required(Spotlight::StaticClass()), (Names{"Light", "null", "null"}));  // only its base has one
    EXPECT_EQ(Required(TallLamp::StaticClass()), (Names{"Light"}));                   // two levels below
    EXPECT_EQ(Required(Rig::StaticClass()), (Names{"Lamp", "Camera", "Unscripted"}));
    EXPECT_EQ(Required(Plain::StaticClass()), (Names{"(none)"}));

    auto single = [](const cv::Class* klass) -> const cv::Class* {
        System::Type* type = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(cv::TypeObjectForClass(klass));
        return type != nullptr ? cv::ClassFromTypeObject(type) : nullptr;
    };
    EXPECT_EQ(single(Manager::StaticClass()), Manager::StaticClass());
    EXPECT_EQ(single(SubManager::StaticClass()), Manager::StaticClass());  // the one nearer MonoBehaviour
    EXPECT_EQ(single(Lamp::StaticClass()), nullptr);
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(cv::TypeObjectForClass(Lamp::StaticClass())));
}

TEST_F(ScriptComponentRules, AScriptGetsTheComponentsItRequiresFirst)
{
    using Names = std::vector<std::string>;
    GameObject* host = MakeGameObject("Host");
    ScriptingObject* lamp = AddByScript(host, RuleProbe::Lamp::StaticClass());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetClass(), RuleProbe::Lamp::StaticClass());
    EXPECT_EQ(Components(host), (Names{"Transform", "Light", "Lamp"}));
    // A second one finds its light there.
    ASSERT_NE(AddByScript(host, RuleProbe::Spotlight::StaticClass()), nullptr);
    EXPECT_EQ(Components(host), (Names{"Transform", "Light", "Lamp", "Spotlight"}));

    // A required script (its script object made by the add above) brings its own requirements; a
    // required script without a script object is left out.
    GameObject* rigged = MakeGameObject("Rigged");
    ASSERT_NE(AddByScript(rigged, RuleProbe::Rig::StaticClass()), nullptr);
    EXPECT_EQ(Components(rigged), (Names{"Transform", "Light", "Lamp", "Camera", "Rig"}));
}

TEST_F(ScriptComponentRules, ASecondSingleInstanceScriptIsRefusedWithTheRulesMessage)
{
    GameObject* host = MakeGameObject("Host");
    ASSERT_NE(AddByScript(host, RuleProbe::Manager::StaticClass()), nullptr);
    GameObject* other = MakeGameObject("Other");
    ASSERT_NE(AddByScript(other, RuleProbe::SubManager::StaticClass()), nullptr);
    const struct
    {
        GameObject* gameObject;
        const cv::Class* added;
        const char* message;
    } cases[] = {
        {host, RuleProbe::Manager::StaticClass(),
         "Can't add 'Manager' to Host because a 'Manager' is already added to the game object!"},
        {host, RuleProbe::SubManager::StaticClass(),
         "Can't add 'SubManager' to Host because a 'Manager' is already added to the game object!"},
        {other, RuleProbe::Manager::StaticClass(),
         "Can't add 'Manager' to Other because a 'SubManager' is already added to the game object!\n"
         "A GameObject can only contain one 'Manager' component."},
    };
    for (const auto& c : cases)
    {
        const size_t before = c.gameObject->GetComponentCount();
        LogCapture capture;
        EXPECT_EQ(AddByScript(c.gameObject, c.added), nullptr) << c.message;
        EXPECT_EQ(c.gameObject->GetComponentCount(), before);
        const auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].mode, 4u);
        EXPECT_EQ(messages[0].instanceID, c.gameObject->GetInstanceID());
    }
    // Scripts of other kinds are not limited.
    EXPECT_NE(AddByScript(host, RuleProbe::Plain::StaticClass()), nullptr);
    EXPECT_NE(AddByScript(host, RuleProbe::Plain::StaticClass()), nullptr);
}
}  // namespace
