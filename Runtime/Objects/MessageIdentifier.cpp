/*
 * Keeps the process-wide list of message records, which MessageHandler sorts and numbers in place
 * through GetMessageListInternal. RegisterMessage fills it until the handler reports the messages
 * as numbered, and CleanupMessageList returns it to its unregistered state. The list stores
 * pointers only, so a record must outlive its registration.
 */
#include "Runtime/Objects/MessageIdentifier.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageListInternal.h"

namespace
{
// The message list: created with its record under the Permanent label by the first registration.
constinit dynamic_array<MessageIdentifier*>* gMessageList = nullptr;
}  // namespace

dynamic_array<MessageIdentifier*>* GetMessageListInternal()
{
    return gMessageList;
}

void MessageIdentifier::RegisterMessage(MessageIdentifier& message)
{
    if (MessageHandler::Get().AreMessagesInitialized())
    {
        ErrorString("Messages must be registered before they are numbered; ignored.");
        return;
    }
    if (message.name == nullptr)
    {
        ErrorString("A message without name cannot be registered.");
        return;
    }
    if (gMessageList == nullptr)
        gMessageList = VEXRA_NEW(dynamic_array<MessageIdentifier*>, MemLabel::Permanent)(MemLabel::DynamicArray);
    for (MessageIdentifier* listed : *gMessageList)
    {
        // The same record twice would get two indices; keep the first.
        if (listed == &message)
            return;
    }
    // Marks the record as unnumbered, whatever it held before, so RegisterMessageCallback refuses
    // it until InitializeMessages assigns a position.
    message.index = -1;
    gMessageList->push_back(&message);
}

int32_t MessageIdentifier::GetRegisteredMessageCount()
{
    return gMessageList != nullptr ? static_cast<int32_t>(gMessageList->size()) : 0;
}

MessageIdentifier* MessageIdentifier::GetRegisteredMessage(int32_t position)
{
    if (gMessageList == nullptr || position < 0 || static_cast<size_t>(position) >= gMessageList->size())
        return nullptr;
    return (*gMessageList)[static_cast<size_t>(position)];
}

void MessageIdentifier::CleanupMessageList()
{
    if (gMessageList == nullptr)
        return;
    // The indices are reset while the list still names the records; afterwards nothing here could
    // find them. Deleting the list frees the pointer array and not the records.
    for (MessageIdentifier* listed : *gMessageList)
        listed->index = -1;
    VEXRA_DELETE(gMessageList, MemLabel::Permanent);
    gMessageList = nullptr;
}
