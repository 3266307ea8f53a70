#pragma once
// AudioListener (class 81): the ear of the scene. While enabled it joins the audio manager's
// listener list and tells the kit where listener 0 is, how fast it moves and where it faces,
// once a frame, or once a fixed step when it or a parent carries a rigid body (decided at the
// first update and kept). The sources measure their distance and Doppler shift against the last
// position and velocity it stored. Only the behaviour part is stored. Main thread only.
#include "Runtime/Audio/AudioSource.h"

class AudioListener : public AudioBehaviour, public AudioListenerHooks
{
    VEXRA_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    // Registers the "OnDidAddComponent" handler that routes the script filters again.
    static void InitializeClass();
    static void CleanupClass();

    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    // 1 (fixed step) when the game object or a transform parent's has a rigid body, else 2.
    int32_t DetermineUpdateMode() const;
    // Position, velocity (by the time manager's inverse frame delta; 0 for a zero delta),
    // orientation to the kit's listener 0, then the position is kept as the last one.
    void DoUpdate();
    // Routes the script filters of the game object's behaviours, in component order, to the head
    // of the manager's "FX_IgnoreVol" group; a filter a source already uses stays with it.
    void ApplyFilters() override;
    // The kit is closing: every script filter on the game object releases its DSP.
    void ReleaseFilters() override;

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocal() const { return m_WorldToLocal; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    void FrameUpdate() override { Update(); }

    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    int32_t m_UpdateMode = 0;
    Matrix4x4f m_WorldToLocal;
};
