#pragma once
// The process-wide application information record: three strings its readers fill and read (the
// managed application interface reads one, the usage events take them for their application
// fields) and two words, all empty or 0 at creation. Created and destroyed by the start-up and
// clean-up list once RegisterApplicationInfoStatic has entered it (the engine
// core's ordered registrations do) (default label, alignment 16).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class InitCleanupList;

struct ApplicationInfoStrings
{
    core::string first;
    core::string second;
    core::string third;
    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

// The record, or null outside the list's lifetime.
ApplicationInfoStrings* GetApplicationInfoStrings();
// Enters the record into a list (the engine core's registrations use the global one).
void RegisterApplicationInfoStatic();
void RegisterApplicationInfoStatic(InitCleanupList& list);
