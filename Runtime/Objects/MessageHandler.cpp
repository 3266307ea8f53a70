/*
 * Works out, for each class entry and each registered message, whether the class handles the
 * message and through which callback, and delivers messages accordingly. InitializeMessages sorts
 * and numbers the shared message list, and those indices then address the per-class arrays that
 * RegisterMessageCallback fills. InitializeClasses copies inherited callbacks into each entry and
 * condenses the result into one bit per class and message plus a 32-bit mask per class, so sending
 * needs no walk up the class tree. Two flags enforce this order, and Cleanup resets them so that
 * start-up can run again.
 */
#include "Runtime/Objects/MessageHandler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageListInternal.h"
#include "Runtime/Objects/TypeRegistry.h"

// ---------------------------------------------------------------------------------------------
// MessageBitTable

MessageBitTable::MessageBitTable(MemoryLabel label) : m_Label(label), m_Words(nullptr), m_BitCount(0), m_WordCount(0)
{
}

MessageBitTable::~MessageBitTable()
{
    resize(0);
}

// Builds the new word array completely before the old one is freed, so the surviving bits can be
// copied across. Resizing to zero releases the storage, and an equal size changes nothing,
// whatever value says.
void MessageBitTable::resize(uint64_t bitCount, bool value)
{
    if (bitCount == m_BitCount)
        return;
    if (bitCount == 0)
    {
        if (m_Words != nullptr)
            VEXRA_FREE(m_Label, m_Words);
        m_Words = nullptr;
        m_BitCount = 0;
        m_WordCount = 0;
        return;
    }
    // Rounds up to whole words: 33 bits give 1 + 1 = 2 words, 64 bits give 2 + 0 = 2.
    const uint64_t wordCount = (bitCount >> 5) + ((bitCount & 31) != 0 ? 1 : 0);
    uint32_t* words = static_cast<uint32_t*>(VEXRA_MALLOC_ALIGNED(m_Label, wordCount * sizeof(uint32_t), 4));
    if (words == nullptr)
        return;  // reported by the memory manager; the table keeps its old size
    const uint32_t fill = value ? 0xFFFFFFFFu : 0u;
    if (bitCount < m_BitCount)
    {
        std::memcpy(words, m_Words, wordCount * sizeof(uint32_t));
    }
    else
    {
        if (m_WordCount != 0)
            std::memcpy(words, m_Words, m_WordCount * sizeof(uint32_t));
        for (uint64_t w = m_WordCount; w < wordCount; ++w)
            words[w] = fill;
        // The bits between the old size and the end of the old last word.
        const uint32_t usedBits = static_cast<uint32_t>(m_BitCount & 31);
        // With usedBits 0 the mask below would be all ones and overwrite a full word of valid
        // bits, or, for an empty table, the index would fall before the array.
        if (usedBits != 0)
        {
            // For an old size of 5 and value true, highMask is 0xFFFFFFE0, so bits 5 to 31 are set
            // and bits 0 to 4 keep their contents. The word loop above does not reach them,
            // because their word already existed.
            const uint32_t highMask = ~((1u << usedBits) - 1u);
            uint32_t& last = words[m_WordCount - 1];
            last = value ? (last | highMask) : (last & ~highMask);
        }
    }
    if (m_Words != nullptr)
        VEXRA_FREE(m_Label, m_Words);
    m_Words = words;
    m_BitCount = bitCount;
    m_WordCount = wordCount;
    const uint32_t usedBits = static_cast<uint32_t>(bitCount & 31);
    // Clears what the fill or a shrinking copy left beyond the new size: for 10 bits the mask is
    // 0x3FF. A multiple of 32 is skipped because its mask would be zero and wipe the last word.
    if (usedBits != 0)
        m_Words[wordCount - 1] &= (1u << usedBits) - 1u;
}

void MessageBitTable::set(uint64_t bit, bool value)
{
    // This bound also covers the empty table, whose m_Words is null.
    if (bit >= m_BitCount)
        return;
    // The upper part of the number picks the word and the low five bits the place in it: bit 307
    // is bit 19 of word 9.
    if (value)
        m_Words[bit >> 5] |= 1u << (bit & 31);
    else
        m_Words[bit >> 5] &= ~(1u << (bit & 31));
}

// ---------------------------------------------------------------------------------------------
// MessageHandler

struct MessageHandler::ClassEntry
{
    // Indexed by message index and grown on demand, so it may be shorter than the message list. A
    // null slot means no native handler.
    dynamic_array<MessageCallback> handlers{MemLabel::DynamicArray};
    // Runs parallel to handlers: Grow brings both to the same length, so a slot that exists in one
    // exists in the other.
    dynamic_array<const ClassType*> parameterTypes{MemLabel::DynamicArray};
    // Set and inherited together with canHandle, so that the check always belongs to the handler
    // it speaks for.
    MessageCallback catchAll = nullptr;
    CanHandleMessageCallback canHandle = nullptr;

    // Lengthens but never shortens: registering message 9 makes ten slots, and registering message
    // 2 afterwards leaves them as they are.
    void Grow(size_t count)
    {
        if (handlers.size() < count)
            handlers.resize_initialized(count, nullptr);
        if (parameterTypes.size() < count)
            parameterTypes.resize_initialized(count, nullptr);
    }
    MessageCallback HandlerAt(int32_t m) const
    {
        // The cast turns a negative index into a huge value, so an unnumbered message (index -1)
        // yields null just like one past the end.
        return static_cast<size_t>(m) < handlers.size() ? handlers[static_cast<size_t>(m)] : nullptr;
    }
};

namespace
{
// Constant initialisation makes this null before any static constructor runs, which is what Get's
// null test relies on.
constinit MessageHandler* gMessageHandler = nullptr;
// A plain byte array has no alignment guarantee of its own, so alignas is needed before Get may
// construct the handler in it.
alignas(MessageHandler) unsigned char gMessageHandlerStorage[sizeof(MessageHandler)];

// Returns the shared list itself, so the sort in InitializeMessages also changes the order that
// MessageIdentifier::GetRegisteredMessage sees.
dynamic_array<MessageIdentifier*>& MessageList()
{
    // Numbering with no message registered still needs a list to sort.
    static dynamic_array<MessageIdentifier*> empty(MemLabel::DynamicArray);
    dynamic_array<MessageIdentifier*>* list = GetMessageListInternal();
    return list != nullptr ? *list : empty;
}

// Two nulls are equal, and null differs from any text, even an empty one. strcmp must not be given
// a null pointer.
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Keeps a null type printable through %s in the mismatch report of InitializeClasses.
const char* TypeName(const ClassType* type)
{
    return type != nullptr ? type->className : "null";
}
}  // namespace

MessageHandler& MessageHandler::Get()
{
    // Built on first use in static storage, so it is usable during start-up whatever the order of
    // static initialisation, and it is never destroyed behind a late user's back.
    if (gMessageHandler == nullptr)
        gMessageHandler = new (gMessageHandlerStorage) MessageHandler();
    return *gMessageHandler;
}

MessageHandler::MessageHandler()
    : m_Registry(nullptr), m_RootClass(nullptr), m_HandledBits(MemLabel::DynamicArray), m_Entries(nullptr),
      m_EntryCount(0), m_ClassCount(0), m_MessageCount(0), m_SupportedMessageCount(0), m_SupportedMasks(nullptr),
      m_MessagesInitialized(false), m_ClassesInitialized(false)
{
}

MessageHandler::~MessageHandler()
{
    Cleanup();
}

// The entries were constructed in raw memory, so each destructor has to be run by hand before the
// block is freed. Pointers and counts are reset afterwards, which lets a second call, such as the
// one from the destructor, pass without freeing anything twice.
void MessageHandler::Cleanup()
{
    for (int32_t i = 0; i < m_EntryCount; ++i)
        m_Entries[i].~ClassEntry();
    if (m_Entries != nullptr)
        VEXRA_FREE(MemLabel::DynamicArray, m_Entries);
    if (m_SupportedMasks != nullptr)
        VEXRA_FREE(MemLabel::DynamicArray, m_SupportedMasks);
    m_Entries = nullptr;
    m_SupportedMasks = nullptr;
    m_EntryCount = 0;
    m_HandledBits.resize(0);
    m_Registry = nullptr;
    m_RootClass = nullptr;
    m_ClassCount = 0;
    m_MessageCount = 0;
    m_SupportedMessageCount = 0;
    m_MessagesInitialized = false;
    m_ClassesInitialized = false;
}

// Conflicts are reported but do not stop the numbering: a repeated definition stays in the list
// and gets an index of its own.
void MessageHandler::InitializeMessages(TypeRegistry* registry, const ClassType* rootClass)
{
    if (m_MessagesInitialized)
    {
        ErrorString("The messages are already numbered.");
        return;
    }
    m_Registry = registry;
    m_RootClass = rootClass;

    dynamic_array<MessageIdentifier*>& list = MessageList();
    // Repeated names: compare each later definition with the first one of its name.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const MessageIdentifier& message = *list[i];
        const MessageIdentifier* first = nullptr;
        // This has to run before the sort, while the list is still in registration order, so that
        // the match found is the earliest definition.
        for (size_t j = 0; j < i; ++j)
        {
            if (std::strcmp(list[j]->name, message.name) == 0)
            {
                first = list[j];
                break;
            }
        }
        if (first == nullptr)
            continue;
        if (first->parameterType != message.parameterType)
        {
            core::string text = Format("There are conflicting definitions of the message: %s. The parameter of one "
                                       "message has to be the same across all definitions of that message.",
                                       message.name);
            ErrorString(text.c_str());
        }
        // Compared as text, since equal names may sit at different addresses; the class records
        // above are compared by address.
        if (!SameText(first->parameterClassName, message.parameterClassName))
        {
            core::string text = Format("There are conflicting definitions of the message: %s. The parameter of one "
                                       "message has to be the same across all definitions of that message.",
                                       message.name);
            ErrorString(text.c_str());
        }
        if (first->options != message.options)
        {
            core::string text = Format("There are conflicting options of the message: %s", message.name);
            ErrorString(text.c_str());
        }
    }

    // The stable sort keeps definitions with the same name and group in registration order. With B
    // and C supported and A not, the result is B = 0, C = 1, A = 2. Supported messages thus take
    // the lowest indices, which lets an index below 32 serve directly as a mask bit.
    std::stable_sort(list.begin(), list.end(), [](const MessageIdentifier* a, const MessageIdentifier* b) {
        const bool aSupported = a->HasOption(MessageIdentifier::kSupportedMessage);
        const bool bSupported = b->HasOption(MessageIdentifier::kSupportedMessage);
        if (aSupported != bSupported)
            return aSupported;
        return std::strcmp(a->name, b->name) < 0;
    });

    m_SupportedMessageCount = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The position is written into the record itself, so code that holds the record can
        // address the tables without a search.
        list[i]->index = static_cast<int32_t>(i);
        if (list[i]->HasOption(MessageIdentifier::kSupportedMessage))
            ++m_SupportedMessageCount;
    }
    // A game object's mask has 32 bits: supported messages past them get no bit.
    if (m_SupportedMessageCount > 32)
    {
        core::string text = Format("There are %d supported messages; only the first 32 have a bit in the "
                                   "supported-message mask.",
                                   m_SupportedMessageCount);
        ErrorString(text.c_str());
    }
    // From here on RegisterMessage refuses new records, which would have no place in the
    // numbering, and RegisterMessageCallback starts to accept handlers.
    m_MessagesInitialized = true;
}

// Makes m_Entries reach the type's index and, once a root is known, the last index of the root's
// tree. Growing moves the entries to a new block, so a ClassEntry reference must be taken after
// this call, not before.
void MessageHandler::EnsureEntries(const ClassType* type)
{
    int32_t needed = type->runtimeTypeIndex;
    // With the root at index 0 and a descendantCount of 10, the last index is 9 and ten entries
    // are made; a type at index 12 raises that to 13. Sizing for the whole tree at once avoids
    // growing again as its classes register.
    if (m_RootClass != nullptr && m_RootClass->runtimeTypeIndex >= 0)
        needed = std::max(needed, m_RootClass->runtimeTypeIndex + m_RootClass->descendantCount - 1);
    needed += 1;
    if (needed <= m_EntryCount)
        return;
    ClassEntry* entries = static_cast<ClassEntry*>(
        VEXRA_MALLOC_ALIGNED(MemLabel::DynamicArray, sizeof(ClassEntry) * static_cast<size_t>(needed),
                             alignof(ClassEntry) < 16 ? 16 : alignof(ClassEntry)));
    // The block is raw memory, so every entry must be constructed before the swaps below touch its
    // arrays.
    for (int32_t i = 0; i < needed; ++i)
        new (&entries[i]) ClassEntry();
    for (int32_t i = 0; i < m_EntryCount; ++i)
    {
        // The new entry takes over the registered arrays, and the old one, left with the fresh
        // empty arrays, is destroyed before its block is freed.
        entries[i].handlers.swap(m_Entries[i].handlers);
        entries[i].parameterTypes.swap(m_Entries[i].parameterTypes);
        entries[i].catchAll = m_Entries[i].catchAll;
        entries[i].canHandle = m_Entries[i].canHandle;
        m_Entries[i].~ClassEntry();
    }
    if (m_Entries != nullptr)
        VEXRA_FREE(MemLabel::DynamicArray, m_Entries);
    m_Entries = entries;
    m_EntryCount = needed;
}

void MessageHandler::RegisterMessageCallback(const ClassType* type, const MessageIdentifier& message,
                                             MessageCallback callback, const ClassType* parameterType)
{
    if (type == nullptr || type->runtimeTypeIndex < 0)
    {
        ErrorString("A message handler can only be registered for a registered class.");
        return;
    }
    if (!m_MessagesInitialized || message.index < 0)
    {
        core::string text = Format("The handler of the message: %s was registered before the messages were numbered.",
                                   message.name);
        ErrorString(text.c_str());
        return;
    }
    // Inheritance and the bit table are worked out once, in InitializeClasses, so a handler stored
    // later would reach neither the derived classes nor the bits.
    if (m_ClassesInitialized)
    {
        core::string text = Format("The handler of the message: %s was registered after the classes were initialized.",
                                   message.name);
        ErrorString(text.c_str());
        return;
    }
    EnsureEntries(type);
    ClassEntry& entry = m_Entries[type->runtimeTypeIndex];
    const size_t m = static_cast<size_t>(message.index);
    entry.Grow(m + 1);
    // A null callback leaves the slot open, and InitializeClasses then fills it from the nearest
    // base with a handler. It therefore cannot be used to block an inherited handler.
    entry.handlers[m] = callback;
    entry.parameterTypes[m] = parameterType;
}

// Needs no message index, so unlike RegisterMessageCallback it also works before the messages are
// numbered. The entries then reach only as far as the type's index until a later call grows them.
void MessageHandler::SetScriptMessageHandler(const ClassType* type, MessageCallback catchAll,
                                             CanHandleMessageCallback canHandle)
{
    if (type == nullptr || type->runtimeTypeIndex < 0)
    {
        ErrorString("A script message handler can only be set for a registered class.");
        return;
    }
    if (m_ClassesInitialized)
    {
        ErrorString("The script message handler was set after the classes were initialized.");
        return;
    }
    EnsureEntries(type);
    ClassEntry& entry = m_Entries[type->runtimeTypeIndex];
    entry.catchAll = catchAll;
    entry.canHandle = canHandle;
}

void MessageHandler::InitializeClasses()
{
    if (m_ClassesInitialized)
    {
        ErrorString("The message handler classes are already initialized.");
        return;
    }
    if (!m_MessagesInitialized)
    {
        ErrorString("The message handler classes were initialized before the messages were numbered.");
        return;
    }
    // Every class of the tree gets an entry, even when no class registered anything.
    if (m_RootClass != nullptr && m_RootClass->runtimeTypeIndex >= 0)
        EnsureEntries(m_RootClass);

    // 1. Inherit handlers from the bases, nearest first.
    for (int32_t i = 0; i < m_EntryCount; ++i)
    {
        const ClassType* type = GetClassTypeFromRuntimeTypeIndex(static_cast<uint32_t>(i));
        if (type == nullptr)
            continue;
        ClassEntry& entry = m_Entries[i];
        int32_t guard = 0;
        // The whole chain is walked and only empty slots are filled, so the nearest handler wins:
        // with H2 in the parent and H1 in the grandparent, the class gets H2. The result is the
        // same whether or not a base's own entry has been completed yet. The guard ends the walk
        // should the base links form a loop.
        for (const ClassType* base = type->base; base != nullptr && guard < kMaxRuntimeTypeCount;
             base = base->base, ++guard)
        {
            const int32_t b = base->runtimeTypeIndex;
            // A base without an entry is stepped over, but the walk still continues with that
            // base's own base.
            if (b < 0 || b >= m_EntryCount || b == i)
                continue;
            const ClassEntry& baseEntry = m_Entries[b];
            entry.Grow(baseEntry.handlers.size());
            for (size_t m = 0; m < baseEntry.handlers.size(); ++m)
            {
                // Handler and parameter type are copied as a pair, so step 3 checks the type that
                // was declared for the handler that would run.
                if (entry.handlers[m] == nullptr && baseEntry.handlers[m] != nullptr)
                {
                    entry.handlers[m] = baseEntry.handlers[m];
                    entry.parameterTypes[m] = baseEntry.parameterTypes[m];
                }
            }
            if (entry.catchAll == nullptr && baseEntry.catchAll != nullptr)
            {
                entry.catchAll = baseEntry.catchAll;
                entry.canHandle = baseEntry.canHandle;
            }
        }
    }

    // 2. Size the table.
    dynamic_array<MessageIdentifier*>& list = MessageList();
    m_ClassCount = m_EntryCount;
    m_MessageCount = static_cast<int32_t>(list.size());
    // resize keeps surviving bits and returns early for an equal size, so going through zero is
    // what discards an earlier table.
    m_HandledBits.resize(0);
    m_HandledBits.resize(static_cast<uint64_t>(m_ClassCount) * static_cast<uint64_t>(m_MessageCount), false);
    if (m_ClassCount > 0)
    {
        m_SupportedMasks = static_cast<uint32_t*>(
            VEXRA_MALLOC(MemLabel::DynamicArray, sizeof(uint32_t) * static_cast<size_t>(m_ClassCount)));
        // The masks are built by OR below and so must start at zero.
        std::memset(m_SupportedMasks, 0, sizeof(uint32_t) * static_cast<size_t>(m_ClassCount));
    }

    // 3. Fill it.
    for (int32_t i = 0; i < m_ClassCount; ++i)
    {
        const ClassEntry& entry = m_Entries[i];
        for (int32_t m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = *list[static_cast<size_t>(m)];
            // HandleMessage falls back to catchAll without testing kSendToScripts again, so the
            // option has to be applied here.
            bool handled = entry.HandlerAt(m) != nullptr ||
                           (entry.catchAll != nullptr && message.HasOption(MessageIdentifier::kSendToScripts));
            const ClassType* registered =
                static_cast<size_t>(m) < entry.parameterTypes.size() ? entry.parameterTypes[static_cast<size_t>(m)] : nullptr;
            // A mismatch clears the bit for this class and message altogether, so the class's
            // catch-all is not called for it either. Inherited handlers are checked too, so one
            // wrong registration is reported for each class that inherits it.
            if (handled && registered != nullptr && registered != message.parameterType)
            {
                char buffer[4096];
                FormatToBuffer(buffer, sizeof(buffer),
                               "The message: %s in the class with type index: %d uses a parameter type that is "
                               "different from the message's parameter type: %s != %s.",
                               message.name, i, TypeName(registered), TypeName(message.parameterType));
                ErrorString(buffer);
                handled = false;
            }
            // The bits of one message lie together, one per class: with 100 classes, class 7 and
            // message 3 use bit 7 + 100 * 3 = 307. HasMessageCallback computes the same position,
            // so the two formulas must change together. The operands are widened first so that the
            // product is formed in 64 bits.
            m_HandledBits.set(static_cast<uint64_t>(i) + static_cast<uint64_t>(m_ClassCount) * static_cast<uint64_t>(m),
                              handled);
            // The shift is defined only for m below 32, so later supported messages are still
            // delivered but leave no trace in the mask.
            if (handled && m < 32 && message.HasOption(MessageIdentifier::kSupportedMessage))
                m_SupportedMasks[i] |= 1u << m;
        }
    }
    m_ClassesInitialized = true;
}

void MessageHandler::HandleMessage(Object* receiver, int32_t classIndex, const MessageIdentifier& message,
                                   MessageData& data)
{
    // Only what the table allows: nothing before the tables exist, nothing out of range and
    // nothing for a handler whose parameter type does not match.
    if (!HasMessageCallback(classIndex, message))
        return;
    // The test above guarantees an index below m_ClassCount, which InitializeClasses set equal to
    // m_EntryCount, so this access is in range.
    const ClassEntry& entry = m_Entries[classIndex];
    MessageCallback callback = entry.HandlerAt(message.index);
    if (callback == nullptr)
        callback = entry.catchAll;
    if (callback != nullptr)
        callback(receiver, message.index, data);
}

// Follows the same choice as HandleMessage, native handler before catch-all, but calls no handler.
// Only the catch-all case depends on the receiver, through canHandle.
bool MessageHandler::WillHandleMessage(int32_t classIndex, Object* receiver, const MessageIdentifier& message)
{
    if (!HasMessageCallback(classIndex, message))
        return false;
    const ClassEntry& entry = m_Entries[classIndex];
    if (entry.HandlerAt(message.index) != nullptr)
        return true;
    if (entry.catchAll == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts))
        return false;
    if (entry.canHandle == nullptr)
        return true;
    // canHandle takes its data by non-const reference, so an object is needed even though there is
    // nothing to pass.
    MessageData empty;
    return entry.canHandle(receiver, message.index, empty, message);
}

int32_t MessageHandler::GetMessageCount() const
{
    return m_MessagesInitialized ? static_cast<int32_t>(MessageList().size()) : 0;
}

const MessageIdentifier* MessageHandler::GetMessage(int32_t index) const
{
    // Before the numbering a position in the list is not yet a message index, so no record is
    // handed out.
    if (!m_MessagesInitialized)
        return nullptr;
    const dynamic_array<MessageIdentifier*>& list = MessageList();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)];
}

uint32_t MessageHandler::GetSupportedMessageMask(int32_t classIndex) const
{
    if (!m_ClassesInitialized || classIndex < 0 || classIndex >= m_ClassCount || m_SupportedMasks == nullptr)
        return 0;
    return m_SupportedMasks[classIndex];
}

void InitializeMessageSystem(TypeRegistry* registry)
{
    // Tested before RegisterBuiltinMessages, because RegisterMessage refuses records once the
    // numbering is done and would report each one.
    if (MessageHandler::Get().AreMessagesInitialized())
    {
        ErrorString("The messages are already numbered.");
        return;
    }
    RegisterBuiltinMessages();
    MessageHandler::Get().InitializeMessages(registry, GetObjectClassType());
}

void CleanupMessageSystem()
{
    // The handler's Cleanup clears the flag that makes RegisterMessage refuse records, and the
    // second call empties the list, so a new start begins from nothing.
    MessageHandler::Get().Cleanup();
    MessageIdentifier::CleanupMessageList();
}

void NotifyUserList(const dynamic_array<int32_t>& users, const MessageIdentifier& message)
{
    // i is the position plus one, which lets the unsigned counter run down to zero without
    // wrapping. Ids appended during the walk lie behind it and are not visited.
    for (size_t i = users.size(); i > 0; --i)
    {
        // A callback may have shortened the list: if the fifth of five users removes three ids, i
        // comes back as 4 while the size is 2, so the walk resumes at position 1.
        if (i > users.size())
            i = users.size();
        // Reached when the callbacks emptied the list; users[i - 1] would otherwise read far
        // outside it.
        if (i == 0)
            break;
        Object* user = Object::IDToPointer(users[i - 1]);
        if (user == nullptr)
            continue;
        const int32_t classIndex = static_cast<int32_t>(user->GetRuntimeTypeIndex());
        // HandleMessage repeats this test; doing it here avoids building a MessageData for users
        // that do not handle the message.
        if (!MessageHandler::Get().HasMessageCallback(classIndex, message))
            continue;
        MessageData data;
        MessageHandler::Get().HandleMessage(user, classIndex, message, data);
    }
}
