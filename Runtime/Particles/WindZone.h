#pragma once
// The wind zone component in its least form: the six values the particle systems' external
// forces read (mode, radius, main strength, turbulence, pulse magnitude and frequency) and the
// scene's list of active zones. While enabled on an active game object a zone is on the list
// (GetWindZoneList), in the order the zones were added. Main thread only. The tree and terrain
// wind does not read this list yet.
//
// Stored form: the Behaviour fields, then "m_Mode" (int), "m_Radius", "m_WindMain",
// "m_WindTurbulence", "m_WindPulseMagnitude", "m_WindPulseFrequency" (floats).
#include <cstdint>

#include "Runtime/Objects/Behaviour.h"

class WindZone;

// A node of the circular list of active zones; the list's head has no zone.
struct WindZoneNode
{
    WindZoneNode* previous = this;
    WindZoneNode* next = this;
    WindZone* zone = nullptr;
    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
};
// The head of the scene's active zones.
WindZoneNode& GetWindZoneList();

class WindZone : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(WindZone, Vexra::Behaviour)
public:
    enum Mode : int32_t { kDirectional = 0, kSpherical = 1 };

    WindZone(MemoryLabel label, ObjectCreationMode mode);
    ~WindZone() override;
    static ClassID GetClassIDStatic() { return 182; }
    static void InitializeClass() {}
    static void CleanupClass() {}

    // Directional, radius 20, main 1, turbulence 1, pulse magnitude 0.5, pulse frequency 0.01.
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t mode = kDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;

private:
    WindZoneNode m_Node;
};

template <class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(radius, "m_Radius");
    transfer.Transfer(windMain, "m_WindMain");
    transfer.Transfer(windTurbulence, "m_WindTurbulence");
    transfer.Transfer(windPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(windPulseFrequency, "m_WindPulseFrequency");
}
