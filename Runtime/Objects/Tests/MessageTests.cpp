/*
 * Checks how messages get their numbers, how classes get handlers for them, and how message values
 * are stored and copied. The fixture builds the class registry around an empty message system. Its
 * handlers only append to a static call list, which the tests read to see who was called and with
 * what. The order that matters runs through the fixture tests: identifiers are registered, then
 * numbered, then handlers are attached to classes, then the class tables are built, and only then
 * is a message delivered. The remaining tests need no registry and cover the bit table, the
 * message payload and the deep-copying host message values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/HostMessage.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// The class registry as start-up leaves it, and a message system with nothing registered.
class MessageSystem : public ::testing::Test
{
protected:
    // The message handler is reached through a global accessor, so leftovers of an earlier test
    // are dropped before the types are built. The call list is static as well and has to be
    // emptied by hand.
    void SetUp() override
    {
        CleanupMessageSystem();
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        // Runs after the class list has been registered, because the tests rely on the resulting
        // class indices, where a class and its descendants sit next to each other.
        InitializeTypes(*GetTypeRegistry());
        s_Calls.clear();
    }
    void TearDown() override
    {
        // The message system goes first: its identifiers and handler registrations refer to
        // ClassType objects that belong to the registry.
        CleanupMessageSystem();
        TypeRegistryCleanup();
    }

    // An unknown name is recorded as a failure but null is still returned, because a gtest ASSERT
    // cannot leave a function that returns a value. IndexOf reads through the result, so it needs
    // a name that exists.
    static const ClassType* Named(const char* name)
    {
        const ClassType* type = FindTypeByName(name);
        EXPECT_NE(type, nullptr) << name;
        return type;
    }
    static int32_t IndexOf(const char* name) { return Named(name)->runtimeTypeIndex; }

    // One delivery as a handler saw it. The receiver is kept for comparison only and is not
    // dereferenced, which is what lets the tests pass made-up pointers.
    struct Call
    {
        std::string handler;
        Object* receiver;
        int32_t messageIndex;
        uint64_t value;
    };
    static inline std::vector<Call> s_Calls;
    // Differs from HandlerB only in the tag it records, so a test can tell which of two competing
    // registrations won.
    static void HandlerA(Object* receiver, int32_t index, MessageData& data)
    {
        s_Calls.push_back({"A", receiver, index, data.value});
    }
    static void HandlerB(Object* receiver, int32_t index, MessageData& data)
    {
        s_Calls.push_back({"B", receiver, index, data.value});
    }
    static void CatchAll(Object* receiver, int32_t index, MessageData& data)
    {
        s_Calls.push_back({"script", receiver, index, data.value});
    }
    // The answer CanHandle gives. SetUp does not restore it, so a test that sets it to false has
    // to set it back.
    static inline bool s_CanHandle = true;
    // Holds the index of the last message the check was asked about. Message indices start at 0,
    // so -1 means it was not asked.
    static inline int32_t s_CanHandleAsked = -1;
    // Stands in for a script's own check whether it implements a message. The question is asked
    // without a payload, so data arrives with no type, and the index must agree with the one in
    // the identifier.
    static bool CanHandle(Object*, int32_t index, MessageData& data, const MessageIdentifier& message)
    {
        s_CanHandleAsked = index;
        EXPECT_EQ(data.type, nullptr);
        EXPECT_EQ(message.index, index);
        return s_CanHandle;
    }

    // Gives distinct non-null addresses, such as 16 for n = 1 and 32 for n = 2. There is no object
    // behind them, so they may be compared but not dereferenced.
    static Object* FakeReceiver(uintptr_t n) { return reinterpret_cast<Object*>(n * 16); }
};

// Returns the error texts in the order they were logged, so comparing the whole vector also checks
// the order and that nothing extra was reported. The mode is a set of bits, hence the mask test
// rather than an equality test.
std::vector<std::string> Errors(const LogCapture& capture)
{
    std::vector<std::string> errors;
    for (const CapturedMessage& m : capture.Messages())
    {
        EXPECT_EQ(m.instanceID, 0);
        if ((m.mode & kLogModeError) != 0)
            errors.push_back(m.message);
    }
    return errors;
}
}  // namespace

TEST_F(MessageSystem, BuiltinMessagesAreNumberedSupportedFirstThenByName)
{
    LogCapture capture;
    InitializeMessageSystem(GetTypeRegistry());
    EXPECT_TRUE(Errors(capture).empty());

    MessageHandler& handler = MessageHandler::Get();
    // Stops the test on a mismatch, because the loops below dereference GetMessage for each index
    // up to this count.
    ASSERT_EQ(handler.GetMessageCount(), kBuiltinMessageCount);
    EXPECT_EQ(handler.GetSupportedMessageCount(), 12);
    // These are the messages whose options contain the value 8, for example 13 = 8 + 4 + 1 for
    // OnAnimatorIK. They take indices 0 to 11 in name order, and the other messages start at 12.
    const char* supported[] = {"OnAnimatorIK",       "OnAnimatorMove",    "OnCollisionEnter",   "OnCollisionEnter2D",
                               "OnCollisionExit",    "OnCollisionExit2D", "OnCollisionStay",    "OnCollisionStay2D",
                               "OnDidVelocityChange", "OnTransformChanged", "OnTriggerStay",     "OnWillRenderObject"};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_STREQ(handler.GetMessage(i)->name, supported[i]) << i;
    EXPECT_EQ(kOnAnimatorIK.index, 0);
    EXPECT_EQ(kOnWillRenderObject.index, 11);
    EXPECT_EQ(kForceRecreateCollider.index, 12);
    // The bit comes from the index: OnTransformChanged is at position 9 in the list above, so its
    // bit is 1 << 9. A message outside the supported group has no bit and yields 0.
    EXPECT_EQ(kOnTransformChanged.GetSupportedMessageBit(), 1u << 9);
    EXPECT_EQ(kForceRecreateCollider.GetSupportedMessageBit(), 0u);
    EXPECT_EQ(handler.GetMessage(kBuiltinMessageCount), nullptr);
    EXPECT_EQ(handler.GetMessage(-1), nullptr);
    {
        // A second start-up changes nothing.
        LogCapture again;
        InitializeMessageSystem(GetTypeRegistry());
        EXPECT_EQ(Errors(again), (std::vector<std::string>{"The messages are already numbered."}));
        EXPECT_EQ(handler.GetMessageCount(), kBuiltinMessageCount);
        EXPECT_EQ(kForceRecreateCollider.index, 12);
    }
    for (int32_t i = 0; i < kBuiltinMessageCount; ++i)
    {
        EXPECT_EQ(handler.GetMessage(i)->index, i);
        // Starts at 13 because 11 and 12 lie on either side of the group border, where the name
        // order begins again. The strict comparison also rules out equal names within the second
        // group.
        if (i > 12)
        {
            EXPECT_LT(std::strcmp(handler.GetMessage(i - 1)->name, handler.GetMessage(i)->name), 0);
        }
    }
}

TEST_F(MessageSystem, BuiltinOptionsAndParameterTypes)
{
    InitializeMessageSystem(GetTypeRegistry());
    // The options are sums of flags: 8 puts a message in the supported group and 1 opens it to a
    // script catch-all. So 9 means both, and 0 means neither.
    struct Expected
    {
        const MessageIdentifier* message;
        int32_t options;
        const char* type;  // null: no data
    };
    const Expected table[] = {
        {&kOnAnimatorMove, 13, nullptr},     {&kOnAnimatorMoveBuiltin, 0, "RootMotionData"},
        {&kOnAnimatorIK, 13, "int"},         {&kOnParticleCollision, 1, "GameObject"},
        {&kOnParticleTrigger, 1, nullptr},   {&kOnTriggerEnter, 1, "Collider"},
        {&kOnTriggerExit, 1, "Collider"},    {&kOnTriggerStay, 9, "Collider"},
        {&kOnCollisionEnter, 9, "Collision"}, {&kOnCollisionExit, 9, "Collision"},
        {&kOnCollisionStay, 9, "Collision"}, {&kOnJointBreak, 1, "float"},
        {&kOnDidVelocityChange, 12, "Vector3f"}, {&kOnTransformChanged, 8, "int"},
        {&kOnCollisionEnter2D, 9, "Collision2D"}, {&kOnWillRenderObject, 13, nullptr},
        {&kOnPreCull, 5, nullptr},           {&kOnPreRender, 5, nullptr},
        {&kOnPostRender, 5, nullptr},        {&kOnLayersChanged, 0, nullptr},
        {&kOnDidAddComponent, 0, "Component"}, {&kOnDidRemoveComponent, 0, "Component"},
    };
    for (const Expected& e : table)
    {
        SCOPED_TRACE(e.message->name);
        EXPECT_EQ(e.message->options, e.options);
        if (e.type == nullptr)
            EXPECT_EQ(e.message->parameterType, nullptr);
        else
            EXPECT_EQ(e.message->parameterType, Named(e.type));
        EXPECT_EQ(e.message->parameterClassName, nullptr);
    }
}

TEST_F(MessageSystem, ConflictingDefinitionsAreReportedAndKept)
{
    // Registration keeps the record itself, not a copy, as the indices read back below show.
    // Static storage keeps the records alive until TearDown has cleaned up the message system.
    static constinit MessageIdentifier first("OnSample", 1);
    static constinit MessageIdentifier otherType("OnSample", 1);
    static constinit MessageIdentifier otherOptions("OnSample", 0);
    static constinit MessageIdentifier otherClassName("OnSample", 1, nullptr, "NetworkPlayer");
    static constinit MessageIdentifier zeta("zeta", 0);
    static constinit MessageIdentifier upper("Zeta", 0);
    static constinit MessageIdentifier mask("Masked", 8);
    // The types are filled in here because constinit needs constant initial values, while the
    // ClassType objects are looked up in the registry at run time.
    first.parameterType = Named("int");
    otherType.parameterType = Named("float");
    otherOptions.parameterType = Named("int");
    otherClassName.parameterType = Named("int");
    // The order is deliberately unsorted, with zeta first and the supported message last, so the
    // final numbering can only come from sorting.
    for (MessageIdentifier* m : {&zeta, &first, &otherType, &otherOptions, &otherClassName, &upper, &mask})
        MessageIdentifier::RegisterMessage(*m);
    MessageIdentifier::RegisterMessage(first);  // the same record again is entered once

    LogCapture capture;
    MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
    const std::string definitions = "There are conflicting definitions of the message: OnSample. The parameter of one "
                                    "message has to be the same across all definitions of that message.";
    // Three records differ from first, each in one respect: otherType in its type (float against
    // int), otherOptions in its options and otherClassName in its class name. A type and a class
    // name conflict share the same text, so that text appears twice.
    EXPECT_EQ(Errors(capture), (std::vector<std::string>{definitions, "There are conflicting options of the message: "
                                                                      "OnSample",
                                                         definitions}));
    // Duplicates stay; supported first, then byte order (upper case before lower case).
    ASSERT_EQ(MessageHandler::Get().GetMessageCount(), 7);
    // Mask is registered last but has option 8, so it comes before the rest. In byte order O is
    // below Z and Z is below z, which gives OnSample 1 to 4, Zeta 5 and zeta 6.
    EXPECT_EQ(mask.index, 0);
    EXPECT_EQ(std::string(MessageHandler::Get().GetMessage(5)->name), "Zeta");
    EXPECT_EQ(zeta.index, 6);
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_STREQ(MessageHandler::Get().GetMessage(i)->name, "OnSample");
}

TEST_F(MessageSystem, HandlersAreInheritedAndOverridden)
{
    InitializeMessageSystem(GetTypeRegistry());
    MessageHandler& handler = MessageHandler::Get();
    // Handlers can be attached only between numbering and InitializeClasses; before or after that
    // the registration is refused with an error.
    handler.RegisterMessageCallback(Named("Component"), kOnTransformChanged, HandlerA, Named("int"));
    handler.RegisterMessageCallback(Named("Collider"), kOnTransformChanged, HandlerB, Named("int"));
    handler.RegisterMessageCallback(Named("Collider"), kOnTransformChanged, HandlerA, Named("int"));  // overwrites
    // A null parameter type means the handler states none, so it is not compared with the
    // message's int and no error is logged.
    handler.RegisterMessageCallback(Named("BoxCollider"), kOnTransformChanged, HandlerB, nullptr);
    handler.RegisterMessageCallback(Named("Transform"), kForceRecreateCollider, HandlerB, nullptr);
    LogCapture capture;
    // Carries handlers down to derived classes that have none of their own for a message. Until
    // this has run, lookups and deliveries find nothing.
    handler.InitializeClasses();
    EXPECT_TRUE(Errors(capture).empty());

    struct Case
    {
        const char* className;
        const MessageIdentifier* message;
        const char* expectedHandler;  // null: not handled
    };
    // Transform and Camera get A from Component. Collider has A because its second registration
    // replaced B, and BoxCollider's own B hides what it would inherit. Object and GameObject get
    // nothing, since handlers do not travel up to a base class or across to an unrelated one.
    const Case cases[] = {
        {"Component", &kOnTransformChanged, "A"}, {"Transform", &kOnTransformChanged, "A"},
        {"Camera", &kOnTransformChanged, "A"},    {"Collider", &kOnTransformChanged, "A"},
        {"BoxCollider", &kOnTransformChanged, "B"}, {"GameObject", &kOnTransformChanged, nullptr},
        {"Object", &kOnTransformChanged, nullptr}, {"Transform", &kForceRecreateCollider, "B"},
        {"Component", &kForceRecreateCollider, nullptr}, {"Transform", &kOnLayersChanged, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.message->name);
        s_Calls.clear();
        const int32_t classIndex = IndexOf(c.className);
        EXPECT_EQ(handler.HasMessageCallback(classIndex, *c.message), c.expectedHandler != nullptr);
        EXPECT_EQ(handler.WillHandleMessage(classIndex, FakeReceiver(1), *c.message), c.expectedHandler != nullptr);
        MessageData data;
        data.SetInt(7, Named("int"));
        // Delivered for unhandled cases too: it has to do nothing there, without the caller asking
        // first.
        handler.HandleMessage(FakeReceiver(1), classIndex, *c.message, data);
        if (c.expectedHandler == nullptr)
        {
            EXPECT_TRUE(s_Calls.empty());
            continue;
        }
        // Must stop the test on failure, because the next lines index the first element.
        ASSERT_EQ(s_Calls.size(), 1u);
        EXPECT_EQ(s_Calls[0].handler, c.expectedHandler);
        EXPECT_EQ(s_Calls[0].receiver, FakeReceiver(1));
        EXPECT_EQ(s_Calls[0].messageIndex, c.message->index);
        EXPECT_EQ(s_Calls[0].value, 7u);
    }
    // Transform also handles kForceRecreateCollider, but that message is outside the supported
    // group and adds no bit. The mask therefore holds just bit 9, inherited from Component.
    EXPECT_EQ(handler.GetSupportedMessageMask(IndexOf("Transform")), kOnTransformChanged.GetSupportedMessageBit());
    EXPECT_EQ(handler.GetSupportedMessageMask(IndexOf("GameObject")), 0u);
}

TEST_F(MessageSystem, MismatchingParameterTypeIsReportedAndNotCalled)
{
    InitializeMessageSystem(GetTypeRegistry());
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(Named("Transform"), kOnTransformChanged, HandlerA, Named("float"));
    // The message carries no data, so a handler that expects an int is a mismatch. A null type is
    // accepted without a check on the handler's side only, not on the message's side.
    handler.RegisterMessageCallback(Named("Transform"), kOnLayersChanged, HandlerA, Named("int"));
    LogCapture capture;
    handler.InitializeClasses();
    // Reported for Transform and for each class that inherits the handler from it, by class then
    // by message index.
    const int32_t transform = IndexOf("Transform");
    std::vector<std::string> expected;
    // The class and its descendants occupy consecutive indices, and descendantCount includes the
    // class itself, so this range starts with Transform. Within a class OnTransformChanged comes
    // first: its index is 9, while OnLayersChanged lies beyond the supported group.
    for (int32_t i = transform; i < transform + Named("Transform")->descendantCount; ++i)
    {
        expected.push_back("The message: OnTransformChanged in the class with type index: " + std::to_string(i) +
                           " uses a parameter type that is different from the message's parameter type: float != int.");
        expected.push_back("The message: OnLayersChanged in the class with type index: " + std::to_string(i) +
                           " uses a parameter type that is different from the message's parameter type: int != null.");
    }
    EXPECT_EQ(Errors(capture), expected);
    // A mismatching handler is dropped from the table rather than only reported. The lookup, the
    // delivery and the supported mask then agree that there is none, and the null receiver below
    // reaches no handler.
    EXPECT_FALSE(handler.HasMessageCallback(transform, kOnTransformChanged));
    EXPECT_FALSE(handler.WillHandleMessage(transform, nullptr, kOnTransformChanged));
    MessageData data;
    handler.HandleMessage(nullptr, transform, kOnTransformChanged, data);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(handler.GetSupportedMessageMask(transform), 0u);
}

TEST_F(MessageSystem, ScriptCatchAllAppliesToScriptMessagesOnly)
{
    InitializeMessageSystem(GetTypeRegistry());
    MessageHandler& handler = MessageHandler::Get();
    // The catch-all belongs to a class and may come with a check that is asked for each receiver.
    // Without one, as for Collider below, the catch-all accepts a message for any receiver.
    handler.SetScriptMessageHandler(Named("MonoBehaviour"), CatchAll, CanHandle);
    handler.SetScriptMessageHandler(Named("Collider"), CatchAll, nullptr);
    handler.RegisterMessageCallback(Named("MonoBehaviour"), kOnTriggerEnter, HandlerA, Named("Collider"));
    handler.InitializeClasses();
    const int32_t mono = IndexOf("MonoBehaviour");

    // Option 1: the catch-all applies, asked through the can-handle check.
    EXPECT_TRUE(handler.HasMessageCallback(mono, kOnApplicationQuit));
    s_CanHandle = false;
    // A refusal from the check makes the answer false although the class has a catch-all, so the
    // result can differ between two receivers of the same class.
    EXPECT_FALSE(handler.WillHandleMessage(mono, FakeReceiver(2), kOnApplicationQuit));
    EXPECT_EQ(s_CanHandleAsked, kOnApplicationQuit.index);
    s_CanHandle = true;
    EXPECT_TRUE(handler.WillHandleMessage(mono, FakeReceiver(2), kOnApplicationQuit));
    MessageData data;
    handler.HandleMessage(FakeReceiver(2), mono, kOnApplicationQuit, data);
    // A native handler goes before the catch-all, without asking the check.
    s_CanHandleAsked = -1;
    EXPECT_TRUE(handler.WillHandleMessage(mono, FakeReceiver(2), kOnTriggerEnter));
    EXPECT_EQ(s_CanHandleAsked, -1);
    handler.HandleMessage(FakeReceiver(2), mono, kOnTriggerEnter, data);
    // Two deliveries, two calls: the WillHandleMessage questions above must not run a handler
    // themselves.
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].handler, "script");
    EXPECT_EQ(s_Calls[0].messageIndex, kOnApplicationQuit.index);
    EXPECT_EQ(s_Calls[1].handler, "A");

    // Option 0: the catch-all does not apply.
    EXPECT_FALSE(handler.HasMessageCallback(mono, kOnLayersChanged));
    EXPECT_FALSE(handler.WillHandleMessage(mono, FakeReceiver(2), kOnLayersChanged));
    // Inherited catch-all without check: handled; the derived class has its own.
    EXPECT_TRUE(handler.WillHandleMessage(IndexOf("BoxCollider"), nullptr, kOnBecameVisible));
    EXPECT_FALSE(handler.HasMessageCallback(IndexOf("Transform"), kOnBecameVisible));
}

TEST_F(MessageSystem, DeliveryBeforeTheTablesExistIsGuarded)
{
    // Option 1 makes this message eligible for a catch-all, so the checks further down show that a
    // missing number rules it out even on a class that has one.
    static constinit MessageIdentifier unlisted("OnNeverRegistered", 1);
    const int32_t transform = IndexOf("Transform");
    MessageHandler& handler = MessageHandler::Get();
    MessageData data;
    {
        // Nothing numbered yet: registration is refused, nothing is delivered.
        LogCapture capture;
        // Only enters the messages; they get their indices in InitializeMessages below. A handler
        // registered between the two has no index to be stored under.
        RegisterBuiltinMessages();
        handler.RegisterMessageCallback(Named("Transform"), kOnTransformChanged, HandlerA, nullptr);
        EXPECT_EQ(Errors(capture), (std::vector<std::string>{"The handler of the message: OnTransformChanged was "
                                                             "registered before the messages were numbered."}));
        EXPECT_FALSE(handler.HasMessageCallback(transform, kOnTransformChanged));
        handler.HandleMessage(nullptr, transform, kOnTransformChanged, data);
    }
    handler.InitializeMessages(GetTypeRegistry(), GetObjectClassType());
    // The refused attempt left nothing behind, so the same registration has to be made again once
    // the numbers exist.
    handler.RegisterMessageCallback(Named("Transform"), kOnTransformChanged, HandlerA, nullptr);
    handler.SetScriptMessageHandler(Named("Transform"), CatchAll, nullptr);
    // Numbered but the classes are not initialised: still nothing.
    EXPECT_FALSE(handler.AreClassesInitialized());
    EXPECT_FALSE(handler.HasMessageCallback(transform, kOnTransformChanged));
    EXPECT_FALSE(handler.WillHandleMessage(transform, nullptr, kOnTransformChanged));
    handler.HandleMessage(nullptr, transform, kOnTransformChanged, data);
    EXPECT_EQ(handler.GetSupportedMessageMask(transform), 0u);
    EXPECT_TRUE(s_Calls.empty());
    {
        LogCapture capture;
        // Numbers are fixed once assigned. A late message is ignored and keeps the index -1, since
        // taking it in would shift the indices that handlers are already stored under.
        MessageIdentifier::RegisterMessage(unlisted);
        EXPECT_EQ(Errors(capture), (std::vector<std::string>{"Messages must be registered before they are numbered; "
                                                             "ignored."}));
    }
    handler.InitializeClasses();
    EXPECT_TRUE(handler.HasMessageCallback(transform, kOnTransformChanged));
    // Out of range: unnumbered message, negative or too large class index.
    EXPECT_EQ(unlisted.index, -1);
    // Transform has a catch-all by now and this message would qualify for it, so the index has to
    // be tested before the catch-all is considered.
    EXPECT_FALSE(handler.HasMessageCallback(transform, unlisted));
    handler.HandleMessage(nullptr, transform, unlisted, data);
    EXPECT_FALSE(handler.WillHandleMessage(transform, nullptr, unlisted));
    EXPECT_FALSE(handler.HasMessageCallback(-1, kOnTransformChanged));
    // The class count is the first index past the end, which makes this the tightest upper bound
    // to test; 1 << 20 below is far outside.
    EXPECT_FALSE(handler.HasMessageCallback(handler.GetClassCount(), kOnTransformChanged));
    handler.HandleMessage(nullptr, 1 << 20, kOnTransformChanged, data);
    EXPECT_TRUE(s_Calls.empty());
    {
        LogCapture capture;
        handler.RegisterMessageCallback(Named("Transform"), kOnLayersChanged, HandlerA, nullptr);
        EXPECT_EQ(Errors(capture), (std::vector<std::string>{"The handler of the message: OnLayersChanged was "
                                                             "registered after the classes were initialized."}));
        // OnLayersChanged has options 0, so Transform's catch-all cannot answer for it and a true
        // here could only come from the late handler.
        EXPECT_FALSE(handler.HasMessageCallback(transform, kOnLayersChanged));
    }
}

TEST(MessageBitTable, ResizeKeepsBitsAndFillsNewOnes)
{
    MessageBitTable bits(MemLabel::DynamicArray);
    // Words hold 32 bits, so 37 bits take two words and use only the low 5 bits of the second.
    bits.resize(37, false);
    EXPECT_EQ(bits.word_count(), 2u);
    bits.set(3, true);
    bits.set(36, true);
    // Bit 37 would still fit into the second word, so the limit has to be the size in bits and not
    // the allocated storage.
    bits.set(37, true);  // out of range: ignored
    EXPECT_TRUE(bits.test(3));
    EXPECT_FALSE(bits.test(37));
    bits.resize(70, true);  // grows: old bits kept, bits 37.. set, including the rest of the old last word
    EXPECT_EQ(bits.word_count(), 3u);
    for (uint64_t b = 0; b < 70; ++b)
        EXPECT_EQ(bits.test(b), b == 3 || b >= 36) << b;
    // Word 2 starts at bit 64, so 70 bits use 6 of its bits: (1 << 6) - 1 = 63. Filling with true
    // must not spill into the other 26.
    EXPECT_EQ(bits.words()[2], (1u << 6) - 1u);  // unused high bits clear
    // Word 1 now covers bits 32 to 33 only. Bits 36 and up were set, and they have to be wiped
    // although the word itself stays.
    bits.resize(34, false);  // shrinks: high bits of the last word cleared
    EXPECT_EQ(bits.word_count(), 2u);
    EXPECT_EQ(bits.words()[1], 0u);
    // Grows within the same word, so no new storage would hide stale bits: anything left from the
    // shrink would show up again in bits 34 to 39.
    bits.resize(40, false);
    for (uint64_t b = 32; b < 40; ++b)
        EXPECT_FALSE(bits.test(b)) << b;
    bits.resize(0);
    EXPECT_EQ(bits.words(), nullptr);
    EXPECT_FALSE(bits.test(0));
}

TEST(MessageData, ValuesTravelInTheLowHalf)
{
    MessageData data;
    EXPECT_EQ(data.type, nullptr);
    EXPECT_EQ(data.scriptingObject, 0);
    data.SetInt(-5, nullptr);
    // The value is 64 bits wide and the int fills only its low half. Sign extension would have set
    // the high half too, giving 0xFFFFFFFFFFFFFFFB instead.
    EXPECT_EQ(data.value, 0xFFFFFFFBu);
    EXPECT_EQ(data.GetInt(), -5);
    data.SetFloat(1.5f, nullptr);
    EXPECT_EQ(data.GetFloat(), 1.5f);
    data.SetBool(true, nullptr);
    EXPECT_TRUE(data.GetBool());
    int anything = 0;
    data.SetPointer(&anything, nullptr);
    EXPECT_EQ(data.GetPointer(), &anything);
}

TEST(HostMessage, NamesAreCopiedWithTheirLength)
{
    // The temporary text value is gone after this statement, so the checks on the argument below
    // read the message's own copy. A text value leaves its integer and float fields at -1.
    HostMessage nullName(nullptr, "OnNotify", HostMessageValue::MakeText("payload"));
    EXPECT_EQ(nullName.gameObjectName.length, 0);
    EXPECT_EQ(nullName.gameObjectName.data, nullptr);
    EXPECT_EQ(nullName.methodName.length, 8);
    EXPECT_STREQ(nullName.methodName.c_str(), "OnNotify");
    EXPECT_EQ(nullName.argument.type, kHostMessageValueText);
    EXPECT_EQ(nullName.argument.integer, -1);
    EXPECT_EQ(nullName.argument.floatValue, -1.0f);
    EXPECT_STREQ(nullName.argument.text.c_str(), "payload");
    EXPECT_EQ(nullName.argument.array, nullptr);

    const char* name = "Root/Child";
    // An empty name differs from a null one: both have length 0, but the empty one gets a buffer
    // holding just the terminator, while null stays null.
    HostMessage emptyName("", name, HostMessageValue());
    EXPECT_EQ(emptyName.gameObjectName.length, 0);
    ASSERT_NE(emptyName.gameObjectName.data, nullptr);
    EXPECT_EQ(emptyName.gameObjectName.data[0], '\0');
    EXPECT_NE(emptyName.methodName.data, name);  // owns its copy
    EXPECT_EQ(emptyName.argument.type, kHostMessageValueNone);

    // A text argument of length 0 gets no copy.
    HostMessage emptyText("A", "B", HostMessageValue::MakeText(""));
    EXPECT_EQ(emptyText.argument.text.length, 0);
    EXPECT_EQ(emptyText.argument.text.data, nullptr);
}

TEST(HostMessage, NestedArraysAreCopiedDeep)
{
    HostMessageValue leaves[3] = {HostMessageValue::MakeInteger(4), HostMessageValue::MakeFloat(2.5f),
                                  HostMessageValue::MakeText("leaf")};
    HostMessageValue inner = HostMessageValue::MakeArray(leaves, 3);
    // An array of no elements is still an array: it keeps its type, with a count of 0 and a null
    // pointer, and must not turn into an empty value when copied.
    HostMessageValue middle[2] = {inner, HostMessageValue::MakeArray(nullptr, 0)};
    HostMessageValue original = HostMessageValue::MakeArray(middle, 2);
    {
        HostMessage message("Player", "OnValues", original);
        const HostMessageValue& copy = message.argument;
        ASSERT_EQ(copy.arrayCount, 2);
        // Equal contents alone would not prove a deep copy, so the pointers are compared at each
        // level: the outer array, the inner array and the text inside it.
        EXPECT_NE(copy.array, original.array);
        ASSERT_EQ(copy.array[0].arrayCount, 3);
        EXPECT_NE(copy.array[0].array, original.array[0].array);
        EXPECT_EQ(copy.array[0].array[0].integer, 4);
        EXPECT_EQ(copy.array[0].array[1].floatValue, 2.5f);
        EXPECT_STREQ(copy.array[0].array[2].text.c_str(), "leaf");
        EXPECT_NE(copy.array[0].array[2].text.data, original.array[0].array[2].text.data);
        EXPECT_EQ(copy.array[1].type, kHostMessageValueArray);
        EXPECT_EQ(copy.array[1].arrayCount, 0);
        EXPECT_EQ(copy.array[1].array, nullptr);
    }
    // The copy is gone; the original is intact (ASan would catch a shared block).
    ASSERT_EQ(original.array[0].arrayCount, 3);
    EXPECT_STREQ(original.array[0].array[2].text.c_str(), "leaf");
    HostMessageValue assigned;
    assigned = original;
    HostMessageValue& self = assigned;
    // Source and target are the same object here. Releasing the target's array before taking over
    // the source's would destroy the contents, so the nested 4 must still be readable afterwards.
    assigned = std::move(self);
    EXPECT_EQ(assigned.array[0].array[0].integer, 4);
    assigned.Clear();
    EXPECT_EQ(assigned.type, kHostMessageValueNone);
    EXPECT_EQ(assigned.array, nullptr);
}

TEST(HostMessage, VeryDeepArraysAreCopiedAndFreedWithoutRecursion)
{
    // A chain of single-element arrays, far deeper than a recursive walk could take.
    constexpr int32_t kDepth = 200000;
    HostMessageValue chain = HostMessageValue::MakeText("bottom");
    for (int32_t i = 0; i < kDepth; ++i)
    {
        // The array takes ownership of this block and releases it later, so it has to come from
        // the allocator the value type itself uses. The memory is raw, hence the placement new.
        HostMessageValue* slot = static_cast<HostMessageValue*>(MemoryOperatorNewArray(sizeof(HostMessageValue)));
        // Moving hands over the existing chain in one step. Copying it each round would cost about
        // 200000 * 200000 / 2 = 20 billion element copies.
        new (slot) HostMessageValue(std::move(chain));
        // Puts the moved-from value back into a known empty state before its fields are set by
        // hand.
        chain = HostMessageValue();
        chain.type = kHostMessageValueArray;
        chain.arrayCount = 1;
        chain.array = slot;
    }
    // Copies the whole chain, and when the test ends both chains are destroyed. One nested call
    // per level would need 200000 stack frames for either step.
    HostMessage message("Deep", "OnDeep", chain);
    const HostMessageValue* v = &message.argument;
    int32_t depth = 0;
    // Follows the single element of each array and ends at the text, whose count is not 1. Two
    // wrappings would give array, array, text and a depth of 2, so the depth must equal the number
    // of rounds above.
    while (v->arrayCount == 1)
    {
        v = &v->array[0];
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_STREQ(v->text.c_str(), "bottom");
}
