#pragma once
// Named messages that components send to the other components of their game object.
//
// Every message is one MessageIdentifier record: its name, options, the type of the data sent
// with it and, for scripts, an optional parameter class name. Records are plain globals (see
// BuiltinMessages.h); they enter the process-wide message list only through RegisterMessage,
// called from explicit ordered lists at start-up (RegisterBuiltinMessages), never from static
// constructors. MessageHandler::InitializeMessages then numbers them: supported messages (option
// 8) first, each group sorted by name; `index` stays -1 until then.
#include <cstdint>

#include "Runtime/Objects/ClassType.h"

struct MessageIdentifier
{
    enum Options : int32_t
    {
        kNoOptions = 0,
        // Scripts may receive the message: a class's catch-all (script) handler applies to it.
        kSendToScripts = 1,
        // The scripting layer does not deliver it to disabled behaviours.
        kDontSendToDisabled = 4,
        // Numbered before all others; has a bit in every game object's supported-message mask.
        kSupportedMessage = 8,
    };

    // Fields in this order: name, parameter class name, index, parameter type, options.
    const char* name;
    const char* parameterClassName;  // script-side type name, or null
    int32_t index;                   // -1 until numbered
    const ClassType* parameterType;  // class or pseudo type of the data; null = no data
    int32_t options;

    constexpr MessageIdentifier(const char* messageName, int32_t messageOptions = kNoOptions,
                                const ClassType* type = nullptr, const char* scriptParameterClassName = nullptr)
        : name(messageName), parameterClassName(scriptParameterClassName), index(-1), parameterType(type),
          options(messageOptions)
    {
    }
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    bool HasOption(int32_t option) const { return (options & option) != 0; }
    // The bit of a supported message in a game object's mask (0 for other messages and for
    // messages not yet numbered).
    uint32_t GetSupportedMessageBit() const
    {
        return (options & kSupportedMessage) != 0 && index >= 0 && index < 32 ? (1u << index) : 0u;
    }

    // Appends the record to the message list (in call order). Only before
    // MessageHandler::InitializeMessages; later calls are reported and ignored.
    static void RegisterMessage(MessageIdentifier& message);
    // The list in registration order until InitializeMessages sorts it, in index order after.
    static int32_t GetRegisteredMessageCount();
    static MessageIdentifier* GetRegisteredMessage(int32_t position);
    // Frees the list and sets every listed record's index back to -1 (clean-up and tests).
    static void CleanupMessageList();
};
