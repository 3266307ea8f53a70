#pragma once
// The blend trees of a controller's states: a node array whose node 0 is the root; an inner node
// mixes the children it lists by one of five blend types, a leaf names a clip of the controller's
// clip list (m_ClipID, 0xFFFFFFFF for an inner node).
//
//   m_BlendType  kind                                   data
//   0            1D on m_BlendEventID                   m_Blend1dData (one threshold per child)
//   1            2D simple directional                  m_Blend2dData
//   2            2D freeform directional                m_Blend2dData
//   3            2D freeform cartesian                  m_Blend2dData
//   4            direct (one parameter per child)       m_BlendDirectData
//
// Stored forms "BlendTreeConstant", "BlendTreeNodeConstant" (version 2; a version-1 node's
// node-level "m_ChildThresholdArray" reads into its 1D data), "Blend1dDataConstant",
// "Blend2dDataConstant", "MotionNeighborList", "BlendDirectDataConstant" (ControllerConstant.cpp).
// Every node read or written by the plain kinds has all three data records.
#include <cstdint>

#include "Runtime/AnimationEvaluation/BlobRecordPtr.h"
#include "Runtime/Core/Math/Vector2.h"

namespace orvane::animation
{
constexpr uint32_t kNoClip = 0xFFFFFFFFu;

enum BlendType : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4,
};

struct Blend1dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Blend2dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendSimple1D;
    uint32_t m_BlendEventID = 0xFFFFFFFFu;
    uint32_t m_BlendEventYID = 0xFFFFFFFFu;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoClip;
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != kNoClip; }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<BlobRecordPtr<BlendTreeNodeConstant>> m_NodeArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An old state's leaf info (read only when converting stored states of version 2 and lower).
struct LeafInfoConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Null when the tree may be walked: every node present, children after their parent and inside
// the node array, leaves' clips below clipCount, blend data one entry per child (2D pair arrays
// n × n, neighbours inside the children). Otherwise the reason.
const char* CheckBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount);
}  // namespace orvane::animation
