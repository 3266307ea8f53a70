// The shell's glue to scripts through a running managed runtime: script messages (the argument's
// conversion with its depth limit, a script that queues a message while it receives one) and the
// keyboard a script opens.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Classes/ScriptMessages.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace ShellProbe
{
CV_NAMESPACE("ShellProbe");

class Receiver final : public VexraEngine::MonoBehaviour
{
public:
    System::Object* received = nullptr;
    int32_t echoes = 0;
    void OnArgument(System::Object* argument) { received = argument; }
    // Queues its own message while receiving one: it arrives in the same delivery.
    void OnEcho(System::Object*)
    {
        if (++echoes < 3)
            QueueScriptMessage("Receiver", "OnEcho", "again");
    }
    CV_CLASS(Receiver, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(received, echoes), CV_METHODS(OnArgument, OnEcho));
};
}  // namespace ShellProbe

// The uncaught-exception tests' script (UncaughtScriptExceptionTests.cpp).
void RegisterUncaughtExceptionTestScripts(cv::Image* image);
// The UI framework's classes and the receivers of its scenario over the shell's input
// (UIEventShellTests.cpp).
void RegisterUIEventShellTestScripts(cv::Image* image);

// The fixture's test assembly "Game.dll": the shell's probe scripts.
void RegisterBindingsTestScripts(cv::Image* image)
{
    cv::RegisterClass<ShellProbe::Receiver>(image);
    RegisterUncaughtExceptionTestScripts(image);
    RegisterUIEventShellTestScripts(image);
}

namespace
{
class ScriptMessageDeliveryTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        GameObject* gameObject = MakeGameObject("Receiver");
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(ShellProbe::Receiver::StaticClass());
        receiver = static_cast<ShellProbe::Receiver*>(behaviour->GetInstance());
    }
    ShellProbe::Receiver* receiver = nullptr;
};

// An argument of `levels` nested arrays around the integer 7.
ScriptMessageArgument Nested(int32_t levels)
{
    ScriptMessageArgument argument;
    argument.kind = ScriptMessageArgument::kInteger;
    argument.integerValue = 7;
    for (int32_t i = 0; i < levels; ++i)
    {
        ScriptMessageArgument outer;
        outer.kind = ScriptMessageArgument::kArray;
        outer.arrayValue.push_back(std::move(argument));
        argument = std::move(outer);
    }
    return argument;
}

// How many arrays deep the value goes and what it holds at the bottom.
std::string Describe(System::Object* value)
{
    int32_t arrays = 0;
    while (value != nullptr && Scripting::GetObjectClass(value) != Scripting::FindCorlibClass("System", "Int32"))
    {
        ScriptingArrayPtr array = static_cast<ScriptingArrayPtr>(value);
        if (ScriptingArray::GetLength(array) != 1)
            return "bad length";
        value = ScriptingArray::GetObjectElement(array, 0);
        ++arrays;
    }
    if (value == nullptr)
        return std::to_string(arrays) + " arrays, then null";
    return std::to_string(arrays) + " arrays, then " + std::to_string(*static_cast<int32_t*>(Scripting::Unbox(value)));
}
}  // namespace

TEST_F(ScriptMessageDeliveryTest, ArgumentsDeeperThanTenLevelsArriveAsNull)
{
    const struct
    {
        int32_t arrays;
        const char* expected;
    } cases[] = {
        {0, "0 arrays, then 7"},
        {9, "9 arrays, then 7"},              // the integer is the tenth level
        {10, "10 arrays, then null"},         // the eleventh
        {40, "10 arrays, then null"},
    };
    for (const auto& c : cases)
    {
        receiver->received = nullptr;
        QueueScriptMessageWithArgument("Receiver", "OnArgument", Nested(c.arrays));
        DeliverScriptMessages();
        EXPECT_EQ(Describe(receiver->received), c.expected) << c.arrays;
    }
}

TEST_F(ScriptMessageDeliveryTest, AMessageQueuedByAReceivingScriptArrivesInTheSamePass)
{
    QueueScriptMessage("Receiver", "OnEcho", "first");
    DeliverScriptMessages();
    EXPECT_EQ(receiver->echoes, 3);
    EXPECT_EQ(GetQueuedScriptMessageCount(), 0u);
}

// A script's keyboard goes through its binding to the platform keyboard and is shown at the next
// repaint, not at once.
TEST_F(ScriptMessageDeliveryTest, AKeyboardOpenedByAScriptIsShownAtTheNextRepaint)
{
    ResetKeyboard();
    using VexraEngine::TouchScreenKeyboard;
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard::Open(CV_LIT(u"Ann"), 1, false, true, false, true, CV_LIT(u"Name"));
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_EQ(IOSKeyboardGetParams().placeholder, "Name");
    EXPECT_TRUE(IOSKeyboardGetParams().multiline);
    IOSShowKeyboardIfRequested();
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_EQ(Scripting::StringToCoreString(keyboard->get_text().Get()), core::string("Ann"));
    keyboard->set_text(CV_LIT(u"Annie"));
    int32_t start = -1, length = -1;
    keyboard->GetSelectionInternal(&start, &length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 0);
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(IOSKeyboardIsInputHidden());
    IOSKeyboardUserFinished(false);
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    EXPECT_TRUE(IOSKeyboardIsActive());
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    keyboard->Destroy();
    ResetKeyboard();
}
