/*
 * Forwards a request for records to the installed source, or answers null with a count of 0.
 */
#include "Runtime/Platform/RenderGroupRecords.h"

namespace
{
constinit RenderGroupRecordSource gSource = nullptr;
}  // namespace

void SetRenderGroupRecordSource(RenderGroupRecordSource source)
{
    gSource = source;
}

const RenderGroupRecord* GetRenderGroupRecords(size_t& count)
{
    count = 0;
    return gSource != nullptr ? gSource(count) : nullptr;
}
