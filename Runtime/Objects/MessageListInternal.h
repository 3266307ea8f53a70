#pragma once
// The message list shared by MessageIdentifier and MessageHandler (not for other users).
#include <cstddef>

struct MessageIdentifier;
template <class T, size_t Align>
class dynamic_array;

// Null until the first message is registered.
dynamic_array<MessageIdentifier*, alignof(MessageIdentifier*)>* GetMessageListInternal();
