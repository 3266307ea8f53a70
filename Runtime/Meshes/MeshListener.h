#pragma once
// Followers of a mesh that are not among its users (no message handler needed): a listener is
// told when the mesh's bounds change and when the mesh is destroyed. Listeners are linked into
// the mesh's list intrusively and unlink themselves when they go first.
//
//     class Follower : public MeshListener
//     {
//         void OnMeshBoundsChanged(Mesh& mesh) override { ... }
//         void OnMeshDestroyed(Mesh& mesh) override { ... }   // already unlinked here
//     };
//     mesh->AddListener(follower);
//
// Main thread only, like the mesh. A listener may unlink itself from inside either call.
#include <cstddef>

class Mesh;

class MeshListener
{
public:
    MeshListener() = default;
    MeshListener(const MeshListener&) = delete;
    MeshListener& operator=(const MeshListener&) = delete;
    virtual ~MeshListener() { StopListening(); }

    // After the mesh's bounds were recomputed or set (after its users heard of it).
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;
    // The mesh is being destroyed; the listener is no longer linked when this is called.
    virtual void OnMeshDestroyed(Mesh& mesh) = 0;

    bool IsListening() const { return m_Previous != nullptr; }
    void StopListening();

private:
    friend class MeshListenerList;
    MeshListener* m_Next = nullptr;
    MeshListener* m_Previous = nullptr;
};

// The list a mesh keeps (a ring through a head that is no listener itself).
class MeshListenerList
{
public:
    MeshListenerList() { m_Head.m_Next = m_Head.m_Previous = &m_Head; }
    MeshListenerList(const MeshListenerList&) = delete;
    MeshListenerList& operator=(const MeshListenerList&) = delete;
    // Unlinks whoever is still linked, without telling them.
    ~MeshListenerList();

    // Links listener at the end (moving it from any list it is in).
    void Add(MeshListener& listener);
    size_t Count() const;
    // Every listener's bounds call, in order; each one's successor is taken before its call.
    void NotifyBoundsChanged(Mesh& mesh);
    // Unlinks the listeners one by one from the front, each before its destroyed call.
    void NotifyAndClear(Mesh& mesh);

private:
    struct Head final : MeshListener
    {
        void OnMeshBoundsChanged(Mesh&) override {}
        void OnMeshDestroyed(Mesh&) override {}
    };
    Head m_Head;
};
