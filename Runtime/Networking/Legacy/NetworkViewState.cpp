/*
 * Keeps two per-player bit lists for a network view and frames its state messages. Both lists grow
 * on demand, and negative indices are ignored. WriteState puts the header on the stream, then lets
 * the observed object pack its values behind it and reports whether the packer saw a change.
 */
#include "Runtime/Networking/Legacy/NetworkViewState.h"

#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/StatePacker.h"

void NetworkViewState::SetScope(int32_t index, bool in)
{
    if (index < 0)
        return;
    const bool within = size_t(index) < scope.size();
    if (!within)
        scope.resize(size_t(index) + 1, false);
    scope[size_t(index)] = in;
    if (manager != nullptr)
        manager->NetworkLogInfo(0, within ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s",
                                index, in ? "in" : "out of", viewID.ToString().c_str());
}

bool NetworkViewState::IsInScope(int32_t index)
{
    if (index < 0)
        return false;
    if (size_t(index) < scope.size())
        return scope[size_t(index)];
    // An index past the end counts as in scope, and asking stores that, so this query can grow the
    // list and log.
    SetScope(index, true);
    return true;
}

void NetworkViewState::SetInitialStateSent(int32_t index, bool sent)
{
    if (index < 0)
        return;
    if (size_t(index) < initialStateSent.size())
    {
        initialStateSent[size_t(index)] = sent;
        if (manager != nullptr)
            manager->NetworkLogInfo(0, "Initial state being sent to index %d", index);
        return;
    }
    // Clearing a flag past the end needs no growth, as WasInitialStateSent already reads it as
    // false.
    if (sent)
    {
        initialStateSent.resize(size_t(index) + 1, false);
        initialStateSent[size_t(index)] = true;
    }
}

bool NetworkViewState::WriteState(BitStream& stream, uint8_t identifier, bool proxyPrefix, uint32_t timeMs,
                             const std::vector<uint8_t>* previous, std::vector<uint8_t>* newState)
{
    if (proxyPrefix)
        stream.WriteU8(133);
    stream.WriteU8(27);
    stream.WriteU64(timeMs);
    stream.WriteU8(identifier);
    NetworkViewID::Write(viewID, stream);
    StatePacker packer(stream, false, previous, newState);
    // The writer's message info: no time stamp, no sender, this view.
    const NetworkMessageInfo info{-1.0, -1, viewID};
    // Without an observed object the message is the header alone and the result is false.
    if (observed != nullptr)
        observed->SerializeState(packer, &info);
    return packer.IsChanged();
}
