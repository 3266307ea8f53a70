#pragma once
// The per-class message handler tables and the bit table that answers, in one test, whether a
// class handles a message.
//
// Start-up order (main thread):
//   1. MessageIdentifier::RegisterMessage for every message (RegisterBuiltinMessages and the
//      areas' own ordered lists);
//   2. MessageHandler::Get().InitializeMessages(registry, Object's record): numbers the messages;
//   3. the classes' initialisers call RegisterMessageCallback / SetScriptMessageHandler;
//   4. MessageHandler::Get().InitializeClasses(): inherits handlers down the class tree and builds
//      the bit table.
// Until step 4 has run, HasMessageCallback and WillHandleMessage answer false and HandleMessage
// delivers nothing, so a message sent early is dropped instead of reading tables that do not
// exist yet. A class index or message outside the tables is treated the same way.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/ClassType.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"

class Object;
class TypeRegistry;

// A native handler, or a class's catch-all handler: (receiving component, message index, data).
using MessageCallback = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
// The catch-all handler's check whether it would handle a message for this receiver:
// (receiver, message index, empty data, message).
using CanHandleMessageCallback = bool (*)(Object* receiver, int32_t messageIndex, MessageData& data,
                                          const MessageIdentifier& message);

// A growable bit set in 32-bit words (the handled-bit table).
class MessageBitTable
{
public:
    explicit MessageBitTable(MemoryLabel label);
    ~MessageBitTable();
    MessageBitTable(const MessageBitTable&) = delete;
    MessageBitTable& operator=(const MessageBitTable&) = delete;

    // New bits take value; the unused high bits of the last word stay clear.
    void resize(uint64_t bitCount, bool value = false);
    uint64_t size() const { return m_BitCount; }
    uint64_t word_count() const { return m_WordCount; }
    bool test(uint64_t bit) const { return bit < m_BitCount && ((m_Words[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void set(uint64_t bit, bool value);
    const uint32_t* words() const { return m_Words; }

private:
    MemoryLabel m_Label;
    uint32_t* m_Words;
    uint64_t m_BitCount;
    uint64_t m_WordCount;
};

class MessageHandler
{
public:
    static MessageHandler& Get();

    MessageHandler();
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Checks repeated definitions of a name (conflicts are reported as errors), sorts the list
    // (supported messages first, then by name in byte order) and numbers it.
    void InitializeMessages(TypeRegistry* registry, const ClassType* rootClass);
    // Stores the native handler of a class for a message and the parameter type it expects
    // (null = any). Registering again overwrites. Refused (error) before InitializeMessages, after
    // InitializeClasses, for an unnumbered message or a class without runtime index.
    void RegisterMessageCallback(const ClassType* type, const MessageIdentifier& message, MessageCallback callback,
                                 const ClassType* parameterType);
    // The catch-all handler and its can-handle check (the scripting layer installs them for
    // MonoBehaviour); they apply to messages with kSendToScripts.
    void SetScriptMessageHandler(const ClassType* type, MessageCallback catchAll, CanHandleMessageCallback canHandle);
    // Inherits handlers down the class tree, checks parameter types and builds the bit table.
    void InitializeClasses();

    bool AreMessagesInitialized() const { return m_MessagesInitialized; }
    bool AreClassesInitialized() const { return m_ClassesInitialized; }

    // The bit of (class index, message); false before InitializeClasses or out of range.
    bool HasMessageCallback(int32_t classIndex, const MessageIdentifier& message) const
    {
        const uint32_t m = static_cast<uint32_t>(message.index);
        const uint32_t c = static_cast<uint32_t>(classIndex);
        if (c >= static_cast<uint32_t>(m_ClassCount) || m >= static_cast<uint32_t>(m_MessageCount))
            return false;
        return m_HandledBits.test(static_cast<uint64_t>(c) + static_cast<uint64_t>(m_ClassCount) * m);
    }
    // The class's native handler for the message, else its catch-all handler.
    void HandleMessage(Object* receiver, int32_t classIndex, const MessageIdentifier& message, MessageData& data);
    // True for a native handler; false without catch-all handler or when the message lacks
    // kSendToScripts; otherwise the can-handle check (true when the class gave none).
    bool WillHandleMessage(int32_t classIndex, Object* receiver, const MessageIdentifier& message);

    int32_t GetMessageCount() const;
    // Null for an index out of range.
    const MessageIdentifier* GetMessage(int32_t index) const;
    int32_t GetSupportedMessageCount() const { return m_SupportedMessageCount; }
    // The supported-message bits (1 << index) of every supported message the class handles;
    // 0 before InitializeClasses. A game object ORs these over its components.
    uint32_t GetSupportedMessageMask(int32_t classIndex) const;
    int32_t GetClassCount() const { return m_ClassCount; }

    // Frees the entries and the table; the handler is back in its state before start-up. Does
    // not touch the message list (MessageIdentifier::CleanupMessageList).
    void Cleanup();

private:
    struct ClassEntry;
    void EnsureEntries(const ClassType* type);

    TypeRegistry* m_Registry;
    const ClassType* m_RootClass;
    MessageBitTable m_HandledBits;
    ClassEntry* m_Entries;
    int32_t m_EntryCount;
    int32_t m_ClassCount;
    int32_t m_MessageCount;
    int32_t m_SupportedMessageCount;
    uint32_t* m_SupportedMasks;
    bool m_MessagesInitialized;
    bool m_ClassesInitialized;
};

// Tells each object of a user list (instance ids) that handles the message, the last listed
// first; a user may remove itself or others from the list while it is told, and ids of objects
// that no longer exist are passed over.
void NotifyUserList(const dynamic_array<int32_t>& users, const MessageIdentifier& message);

// Start-up helpers in the engine's order: registers the built-in messages, then numbers them
// with the registry's Object class as root.
void InitializeMessageSystem(TypeRegistry* registry);
void CleanupMessageSystem();
