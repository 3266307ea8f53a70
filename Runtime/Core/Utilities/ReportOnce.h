#pragma once
// Messages that are reported only once per (text, mode, instance id).
//
// The remembered set (the registered static "LogMessages") exists between the start-up list's
// init and clean-up; outside that window every call is reported. Callable from any thread: the
// set has its own lock, which is not held while the message is reported. Not for use inside the
// allocators (remembering a message allocates); they report through ReportMessage.
#include <cstdint>

void ReportMessageOnce(const char* text, uint32_t mode, int32_t instanceID = 0);
// Forgets every remembered message (nothing when the set does not exist).
void ClearReportMessageOnce();

// Enters the "LogMessages" holder into the start-up list (order 0, created by the list).
void RegisterLogMessagesStatic();
class InitCleanupList;
void RegisterLogMessagesStaticIn(InitCleanupList& list);
