// Members by name: the conversions between text, integer, single and double, a value that cannot
// be converted (not written, logged while playing), a setter that raises (false), the references'
// equality and hash, and the binding's directions and its start-only mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/UI/Widgets/MemberBinding.h"
#include "Kits/Corvic/Convert.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace BindingTargets
{
// The object whose members are read and written by name. It has one field for each type the
// conversions deal with, and a property whose setter can raise.
class Holder final : public VexraEngine::MonoBehaviour
{
public:
    int32_t number = 0;
    float single = 0.0f;
    double wide = 0.0;
    cv::Str text;
    System::Object* thing = nullptr;
    int32_t guarded = 0;
    int32_t get_Guarded() const { return guarded; }
    // Raises before it stores, so a refused value leaves the old one in place.
    void set_Guarded(int32_t value)
    {
        if (value < 0)
            cv::ThrowByName("System", "InvalidOperationException", "negative");
        guarded = value;
    }
    // MemberReference finds members by these registered names. The value behind the property is
    // not registered as a public field like the others; tests reach it as "Guarded" through its
    // two accessors.
    CV_CLASS(Holder, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(guarded),
             CV_BUILDER(cvBuilder.Field("number", &Holder::number, cv::FieldOptions{cv::kFieldAttrPublic});
                        cvBuilder.Field("single", &Holder::single, cv::FieldOptions{cv::kFieldAttrPublic});
                        cvBuilder.Field("wide", &Holder::wide, cv::FieldOptions{cv::kFieldAttrPublic});
                        cvBuilder.Field("text", &Holder::text, cv::FieldOptions{cv::kFieldAttrPublic});
                        cvBuilder.Field("thing", &Holder::thing, cv::FieldOptions{cv::kFieldAttrPublic})),
             CV_METHODS(get_Guarded, set_Guarded));
};
}  // namespace BindingTargets

void RegisterMemberBindingTestScripts(cv::Image* image) { cv::RegisterClass<BindingTargets::Holder>(image); }

namespace
{
using BindingTargets::Holder;
using Game::MemberBinding;
using Game::MemberReference;

class MemberBindingTest : public FieldSceneTest
{
protected:
    // Source and target are separate holders on separate objects, so a value seen on one cannot
    // simply be the other's own field.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_From = Make("From");
        m_To = Make("To");
    }
    // Bindings are added to the object of m_From, so destroying it removes them too. Both objects
    // go before the base class takes the scene down.
    void TearDown() override
    {
        VexraEngine::Object::DestroyImmediate(m_From->get_gameObject());
        VexraEngine::Object::DestroyImmediate(m_To->get_gameObject());
        FieldSceneTest::TearDown();
    }
    static Holder* Make(const char* name)
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str(name));
        return object->AddComponent<Holder>();
    }
    // Each call adds another binding to the same object, and earlier ones stay. They do not
    // disturb each other here because a test calls UpdateTarget or Start by hand on the one it
    // means.
    MemberBinding* Bind(const char* from, const char* to, int32_t direction)
    {
        auto* binding = m_From->get_gameObject()->AddComponent<MemberBinding>();
        binding->source = MemberReference::New(m_From, cv::Str(from));
        binding->target = MemberReference::New(m_To, cv::Str(to));
        binding->direction = direction;
        return binding;
    }
    Holder* m_From = nullptr;
    Holder* m_To = nullptr;
};

TEST_F(MemberBindingTest, ValuesConvertBetweenTextAndTheNumberTypes)
{
    struct Case
    {
        const char* name;
        System::Object* value;
        const char* member;
        bool written;
        const char* expected;  // the member's text after the write
    };
    // The halves show rounding to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Cutting off
    // would give 3 for the second, rounding up would give 3 for the first. A null expected text
    // marks the case where there is no member to read back.
    Case cases[] = {
        {"int to text", cv::BoxValue<int32_t>(12), "text", true, "12"},
        {"null to text", nullptr, "text", true, ""},
        {"text to int", cv::Str("12").Get(), "number", true, "12"},
        {"double 2.5 to int (even)", cv::BoxValue(2.5), "number", true, "2"},
        {"double 3.5 to int (even)", cv::BoxValue(3.5), "number", true, "4"},
        {"single 2.5 to int", cv::BoxValue(2.5f), "number", true, "2"},
        {"int to single", cv::BoxValue<int32_t>(7), "single", true, "7"},
        {"int to double", cv::BoxValue<int32_t>(7), "wide", true, "7"},
        {"text to double", cv::Str("1.25").Get(), "wide", true, "1.25"},
        {"text that is no number", cv::Str("twelve").Get(), "number", false, "0"},
        {"no such member", cv::BoxValue<int32_t>(1), "missing", false, nullptr},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh holder per case starts with number 0, which is why the failed write of "twelve"
        // expects "0".
        Holder* holder = Make("Case");
        MemberReference* reference = MemberReference::New(holder, cv::Str(c.member));
        // Opened just before the write and closed with the loop pass, so the captured lines belong
        // to this case alone.
        LogCapture log;
        EXPECT_EQ(reference->Set(c.value), c.written);
        // The test main plays: a value that cannot be converted is logged.
        const bool unconvertible = !c.written && c.expected != nullptr;
        // Checked in both directions: the message must appear for "twelve" and must be absent from
        // every other case, the missing member included.
        EXPECT_EQ(log.Contains("MemberReference: cannot convert System.String to System.Int32"), unconvertible);
        if (c.expected != nullptr)
        {
            System::Object* now = reference->Get();
            // A null text reads back as a null object, which is compared as an empty string.
            EXPECT_EQ(now == nullptr ? std::string() : Utf8Of(cv::ToText(now)), c.expected);
        }
        VexraEngine::Object::DestroyImmediate(holder->get_gameObject());
    }
    // A null object read into a text.
    MemberReference* thing = MemberReference::New(m_From, cv::Str("thing"));
    MemberReference* text = MemberReference::New(m_To, cv::Str("text"));
    System::Object* read = thing->Get();
    EXPECT_EQ(read, nullptr);
    // The old text makes the write visible; without it the member would be null whether or not Set
    // did anything.
    m_To->text = cv::Str("before");
    EXPECT_TRUE(text->Set(read));
    EXPECT_TRUE(m_To->text.IsNull()) << "a null value is written as null";
    // A null object converted to text is the null text.
    System::Object* none = nullptr;
    // Convert rewrites the value through its first argument, so none stops being null and holds a
    // string. Set above behaves differently: it stores a null as it is, without this conversion.
    EXPECT_TRUE(MemberReference::Convert(none, cv::corlib::Object(), cv::corlib::String()));
    EXPECT_EQ(Utf8Of(cv::Str(static_cast<System::String*>(none))), "(null)");
}

TEST_F(MemberBindingTest, ARaisingSetterGivesFalseAndRaisesNothing)
{
    MemberReference* guarded = MemberReference::New(m_From, cv::Str("Guarded"));
    EXPECT_TRUE(guarded->Set(cv::BoxValue<int32_t>(5)));
    EXPECT_EQ(m_From->guarded, 5);
    // The setter's exception is caught inside Set and becomes a false result, and the 5 written
    // before must survive.
    EXPECT_FALSE(guarded->Set(cv::BoxValue<int32_t>(-1)));
    EXPECT_FALSE(guarded->Set(nullptr)) << "null into a value property raises in its setter";
    EXPECT_EQ(m_From->guarded, 5);
    EXPECT_EQ(guarded->GetMemberType(), cv::corlib::Int32());
}

TEST_F(MemberBindingTest, ReferencesCompareByTargetAndNameAndShareAHash)
{
    MemberReference* a = MemberReference::New(m_From, cv::Str("number"));
    EXPECT_TRUE(a->Equals(MemberReference::New(m_From, cv::Str("number"))));
    EXPECT_FALSE(a->Equals(MemberReference::New(m_To, cv::Str("number"))));
    EXPECT_FALSE(a->Equals(nullptr));
    // A reference without a target counts as equal to null, while one with a target does not.
    EXPECT_TRUE(MemberReference::New(nullptr, cv::Str("number"))->Equals(nullptr));
    // The hash is the same even for references that differ in target and name, so it must not be
    // used to tell them apart; Equals decides.
    EXPECT_EQ(a->GetHashCode(), MemberReference::New(nullptr, cv::Str())->GetHashCode());
    // The text uses the type's name, not the name "From" of the object.
    EXPECT_EQ(Utf8Of(a->ToString()), "Holder.number");
}

TEST_F(MemberBindingTest, BindingsCopyByDirectionAndAStartOnlyOneSwitchesOff)
{
    m_From->number = 3;
    MemberBinding* forward = Bind("number", "text", MemberBinding::SourceToTarget);
    forward->UpdateTarget();
    EXPECT_EQ(Utf8Of(m_To->text), "3");

    MemberBinding* both = Bind("number", "number", MemberBinding::BothWays);
    // The first update copies the source's 3 over the target's 0. Later updates depend on which
    // side has changed since the last one.
    both->UpdateTarget();
    EXPECT_EQ(m_To->number, 3);
    m_To->number = 9;  // only the target changed: it flows back
    // Both sides held 3 after the last update. The source still does, so the target's 9 is the
    // only change and is copied back.
    both->UpdateTarget();
    EXPECT_EQ(m_From->number, 9);
    m_From->number = 1;
    m_To->number = 2;  // both changed: the source wins
    // Both sides held 9 before; now they are 1 and 2, and the source's 1 is kept.
    both->UpdateTarget();
    EXPECT_EQ(m_To->number, 1);
    MemberBinding* mixed = Bind("number", "text", MemberBinding::BothWays);
    m_To->text = cv::Str("kept");
    mixed->UpdateTarget();
    EXPECT_EQ(Utf8Of(m_To->text), "kept") << "members of different types are not synchronised";

    MemberBinding* once = Bind("single", "wide", MemberBinding::SourceToTarget);
    once->refresh = MemberBinding::StartOnly;
    m_From->single = 1.5f;
    // Start copies once and then disables the binding. The value 1.5 is exact in single and double
    // alike, so the plain comparison holds.
    once->Start();
    EXPECT_EQ(m_To->wide, 1.5);
    EXPECT_FALSE(once->get_enabled());
}
}  // namespace
