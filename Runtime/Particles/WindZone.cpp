/*
 * Gives wind zones their default values and keeps the active ones in a circular list linked
 * through a node inside each zone, so joining and leaving allocate nothing.
 */
#include "Runtime/Particles/WindZone.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(WindZone)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(WindZone)

WindZoneNode& GetWindZoneList()
{
    static WindZoneNode head;
    return head;
}

WindZone::WindZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) { m_Node.zone = this; }

// Unlinking a node that is already alone only points it at itself again.
WindZone::~WindZone() { m_Node.Unlink(); }

void WindZone::Reset()
{
    Super::Reset();
    mode = kDirectional;
    radius = 20.0f;
    windMain = 1.0f;
    windTurbulence = 1.0f;
    windPulseMagnitude = 0.5f;
    windPulseFrequency = 0.01f;
}

// Unlinking first lets a repeated call move the zone to the end without breaking the ring; the
// head's previous node is the tail.
void WindZone::AddToManager()
{
    WindZoneNode& head = GetWindZoneList();
    m_Node.Unlink();
    m_Node.previous = head.previous;
    m_Node.next = &head;
    head.previous->next = &m_Node;
    head.previous = &m_Node;
}

void WindZone::RemoveFromManager() { m_Node.Unlink(); }
