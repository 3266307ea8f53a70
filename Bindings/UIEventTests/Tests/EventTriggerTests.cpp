// The event trigger: entries read from stored data (Data/trigger-scene.json, the stored form of a
// scene's trigger with its target as an object reference) call their methods with the stored
// arguments, in list order; every stored method name is a registered method of its target's class.
#include <fstream>
#include <sstream>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "ScriptingAPI/EngineEvents.h"

namespace UIEventTests
{
// These tests load an event trigger's entries from a JSON file, hand them to a live trigger and
// deliver pointer events to it. The called methods leave their records in one shared list of
// strings, which the tests compare with the expected calls and clear between deliveries. A second
// test starts from a trigger with no entries and adds them in code.
std::vector<std::string>& Calls();

// The stored form of a trigger's entries.
class StoredTriggers final : public System::Object
{
public:
    // Stays null until FromJson fills it, so the test asserts on it before reading the count.
    cv::List<TriggerEntry*>* triggers = nullptr;
    CV_CLASS(StoredTriggers, System::Object, CV_SERIALIZED(triggers),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

void RegisterEventTriggerTestScripts(cv::Image* image)
{
    cv::RegisterClass<StoredTriggers>(image);
}

namespace
{
std::string StoredScene(int32_t target)
{
    // A file that can't be opened raises no error here: nothing is streamed and the result is an
    // empty string.
    std::ifstream in(std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Data/trigger-scene.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const std::string id = std::to_string(target);
    // The search resumes at the same offset after each replacement. That ends because an id is
    // only digits with perhaps a minus sign: with -12, the six letters become three characters
    // that can't match again.
    for (size_t at = json.find("TARGET"); at != std::string::npos; at = json.find("TARGET", at))
        json.replace(at, 6, id);
    return json;
}

class EventTriggerTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // The list is shared between tests, so records left by an earlier one would break the
        // exact comparisons.
        Calls().clear();
    }
};

TEST_F(EventTriggerTest, StoredEntriesCallTheirMethodsWithTheStoredArgumentsInListOrder)
{
    VexraEngine::GameObject* object = Make("Button");
    EventTrigger* trigger = Add<EventTrigger>(object);
    VexraEngine::Component* listener = object->AddComponent(
        cv::TypeObjectForClass(cv::ClassFromName(cv::OpenAssembly("Game.dll"), "UIEventTests", "Listener")));
    ASSERT_NE(listener, nullptr);
    listener->set_name(cv::Str("Button"));
    // The listener has to exist before the text is built, because its instance id is written into
    // the JSON as the target of the calls.
    StoredTriggers* stored =
        Keep(VexraEngine::JsonUtility::FromJson<StoredTriggers>(cv::Str(StoredScene(listener->GetInstanceID()).c_str())));
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->triggers, nullptr);
    ASSERT_EQ(stored->triggers->get_Count(), 3);
    trigger->set_triggers(stored->triggers);
    PointerData* data = Keep(PointerData::Create(nullptr));
    EventDispatch::Deliver<IPointerClickReceiver>(object, data, EventDispatch::get_PointerClickFunctor());
    // Vector equality checks the order and the number of the calls as well as their arguments.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Button Int 7", "Button String clicked", "Button Float 2.500000"}));
    Calls().clear();
    EventDispatch::Deliver<IPointerDownReceiver>(object, data, EventDispatch::get_PointerDownFunctor());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Button Bool true"})) << "an entry stored off is not called";
    Calls().clear();
    EventDispatch::Deliver<IPointerUpReceiver>(object, data, EventDispatch::get_PointerUpFunctor());
    EXPECT_TRUE(Calls().empty());

    // Every stored method name is a method its target's class registers.
    for (TriggerEntry* entry : *stored->triggers)
        for (VexraEngine::Events::PersistentListener* listened : *entry->callback->PersistentGroup()->get_entries())
            EXPECT_NE(cv::FindMethod(listened->m_Target->GetClass(), Utf8Of(listened->m_MethodName).c_str()), nullptr)
                << Utf8Of(listened->m_MethodName);
}

TEST_F(EventTriggerTest, ATriggerWithoutEntriesMakesTheListAndANewEntryAnswersClicks)
{
    EventTrigger* trigger = Add<EventTrigger>(Make("Bare"));
    // With no entry added yet, this click only has to create the empty list; the counter below
    // doesn't exist yet.
    trigger->OnPointerClick(Keep(PointerData::Create(nullptr)));
    ASSERT_NE(trigger->entries, nullptr);
    EXPECT_EQ(trigger->entries->get_Count(), 0);
    TriggerEntry* entry = TriggerEntry::Create();
    EXPECT_EQ(entry->kind, static_cast<int32_t>(TriggerKind::PointerClick));
    trigger->get_triggers()->Add(entry);
    TriggerEntry* empty = TriggerEntry::Create();
    // An entry with no callback must be passed over without disturbing the working entry before
    // it.
    empty->callback = nullptr;
    trigger->get_triggers()->Add(empty);
    int32_t fired = 0;
    int32_t* counter = &fired;
    // The lambda holds a pointer to a local, so the listener may only be called while this test is
    // running.
    entry->callback->AddListener(cv::Delegate<void(SystemEventData*)>::FromLambda([counter](SystemEventData*) { ++*counter; }));
    trigger->OnPointerClick(Keep(PointerData::Create(nullptr)));
    EXPECT_EQ(fired, 1);
}
}  // namespace
}  // namespace UIEventTests
