// VexraEngine.Event through its internal calls: a new event's record, taking queued input events
// from the front (an empty queue leaves the event as it was), marking an event used, and the
// error of an event whose record is gone.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/FinalizerReleaseCounting.h"
#include "Runtime/IMGUI/GUIEventManager.h"

namespace
{
using VexraEngine::Event;

class EventBindings : public BindingsTest
{
protected:
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        BindingsTest::TearDown();
    }
    static void Queue(int64_t type, Vector2f position, int32_t clicks, const char* command = nullptr)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = position;
        event.delta = {1.5f, -2.0f};
        event.clickCount = clicks;
        event.modifiers = 1 | 4;
        event.SetCommandName(command);
        GetGUIEventManager().QueueEvent(event);
    }
};

TEST_F(EventBindings, PopTakesQueuedEventsInOrderUntilTheQueueIsCleared)
{
    Event* event = Event::Create(2);
    EXPECT_EQ(event->get_type(), 11);   // a new event is of type ignore
    event->set_keyCode(27);
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_keyCode(), 27);   // unchanged by an empty queue

    Queue(0, {10.0f, 20.0f}, 2, "Copy");
    Queue(3, {12.0f, 24.0f}, 0);
    Queue(1, {12.0f, 24.0f}, 1);
    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), 0);
    EXPECT_TRUE(event->get_isMouseEvent());
    EXPECT_FALSE(event->get_isKeyEvent());
    EXPECT_EQ(event->get_mousePosition().x, 10.0f);
    EXPECT_EQ(event->get_mouseDelta().y, -2.0f);
    EXPECT_EQ(event->get_clickCount(), 2);
    EXPECT_TRUE(event->get_shift() && event->get_alt());
    EXPECT_TRUE(event->get_commandName() == cv::Str("Copy"));
    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_type(), 3);
    EXPECT_TRUE(event->get_commandName() == cv::Str(""));
    event->Use();
    EXPECT_EQ(event->get_type(), 12);

    GetGUIEventManager().Clear();   // the clearing stage: what was left is gone
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_type(), 12);
    event->Cleanup();
}

TEST_F(EventBindings, AnEventWithoutItsRecordIsAScriptError)
{
    Event* event = Event::Create();
    event->Cleanup();
    event->Cleanup();   // once gone, releasing again does nothing
    EXPECT_MANAGED_THROW(event->get_type(), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(Event::PopEvent(nullptr), System::NullReferenceException,
                         "GetRef");
    event->Init(1);
    EXPECT_EQ(event->get_type(), 11);
    event->Cleanup();
}
// A new event's record, and what the setters store: the type over its whole 64-bit field and
// nothing past it, the key code cut to 16 bits.
TEST_F(EventBindings, ANewEventIsIgnoredOnItsDisplayAndTheSettersStoreTheirWidths)
{
    for (int32_t display : {0, 3, 7})
    {
        Event* event = Event::Create(display);
        const auto& record = *static_cast<const InputEvent*>(event->m_Ptr);
        EXPECT_EQ(event->get_rawType(), 11) << display;
        EXPECT_EQ(record.displayIndex, display);
        EXPECT_EQ(record.clickCount + record.modifiers + record.keyCode + record.character, 0);
        EXPECT_EQ(record.mousePosition, Vector2f(0, 0));
        event->Internal_Use();
        EXPECT_EQ(event->get_rawType(), 12);
        EXPECT_EQ(record.type, 12);
        event->Cleanup();
    }
    Event* event = Event::Create(1);
    auto& record = *static_cast<InputEvent*>(event->m_Ptr);
    const struct
    {
        int32_t set;
        int32_t reads;
    } keys[] = {{70000, 4464}, {65535, 65535}, {65536, 0}, {27, 27}};
    for (const auto& row : keys)
    {
        event->set_keyCode(row.set);
        EXPECT_EQ(event->get_keyCode(), row.reads) << row.set;
    }
    record.mousePosition = Vector2f(5, 6);
    event->set_displayIndex(2);
    event->set_type(-1);
    EXPECT_EQ(record.type, -1);   // sign-extended over the whole field
    EXPECT_EQ(event->get_rawType(), -1);
    EXPECT_EQ(record.mousePosition, Vector2f(5, 6));
    EXPECT_EQ(record.displayIndex, 2);
    event->Cleanup();
}
}  // namespace

namespace
{
// Events parsed from key descriptions and styles copied from another, made and dropped under
// collector stress: each record is freed once, by its finalizer on the main thread.
VexraEngine::GUIStyle* gOriginal = nullptr;

__attribute__((noinline)) void DropEventsAndStyleCopies(int count, ReleaseCounting& counting)
{
    for (int i = 0; i < count; ++i)
    {
        counting.Track(Event::ParseKeyEvent(i % 2 == 0 ? CV_LIT(u"#a") : CV_LIT(u"[enter]")));
        counting.Track(VexraEngine::GUIStyle::CopyOf(gOriginal));
        if (i % 100 == 99)
            cv::RunPendingFinalizers();
    }
}

class EventRecords : public BindingsTest
{
};

TEST_F(EventRecords, DroppedEventsAndStyleCopiesAreFreedOnceByTheirFinalizersUnderCollectorStress)
{
    using ReleaseCountingDetail::CountingRelease;
    using VexraEngine::GUIStyle;
    ReleaseCounting counting(
        kICallSlot_Event_Cleanup, reinterpret_cast<cv::InternalFunction>(&CountingRelease<Event, &Event_Cleanup, 0>),
        reinterpret_cast<cv::InternalFunction>(&Event_Cleanup), kICallSlot_GUIStyle_Cleanup,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<GUIStyle, &GUIStyle_Cleanup, 1>),
        reinterpret_cast<cv::InternalFunction>(&GUIStyle_Cleanup));
    gOriginal = GUIStyle::Create(CV_LIT(u"original"));
    const uint32_t handle = cv::NewStrongHandle(gOriginal);
    DropUnderCollectorStress(counting, &DropEventsAndStyleCopies, 300);
    counting.ReleaseSurvivors([](System::Object* object) {
        if (auto* event = dynamic_cast<Event*>(object))
            event->Cleanup();
        else
            static_cast<GUIStyle*>(object)->Cleanup();
    });
    EXPECT_EQ(ReleaseCounting::Released(0), 300);
    EXPECT_EQ(ReleaseCounting::Released(1), 300);
    cv::FreeHandle(handle);
    gOriginal = nullptr;
}
}  // namespace
