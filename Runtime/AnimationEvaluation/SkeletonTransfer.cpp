// The stored form of skeletons and skeleton poses, and the check of stored skeletons.
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"

namespace orvane::skeleton
{
using blob::TransferBlobArray;

template <class TransferFunction>
void Node::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ParentId, "m_ParentId");
    transfer.Transfer(m_AxesId, "m_AxesId");
}

// Both bounds go out in the compact form, unlike the plain transfer used for Axes::m_Length, so
// reader and writer have to agree on it field by field.
template <class TransferFunction>
void Limit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Min, "m_Min", kTransferAsCompactValue);
    transfer.Transfer(m_Max, "m_Max", kTransferAsCompactValue);
}

template <class TransferFunction>
void Axes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PreQ, "m_PreQ", kTransferAsCompactValue);
    transfer.Transfer(m_PostQ, "m_PostQ", kTransferAsCompactValue);
    transfer.Transfer(m_Sgn, "m_Sgn", kTransferAsCompactValue);
    transfer.Transfer(m_Limit, "m_Limit");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Type, "m_Type");
}

template <class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    // Nodes and ids share one count in memory but are stored with a count each.
    uint32_t nodeCount = m_Count;
    uint32_t idCount = m_Count;
    // Each array gets its own local count, so on reading the second array's count cannot overwrite
    // the first one's before the two are compared.
    TransferBlobArray(transfer, m_Node, nodeCount, "m_Node");
    TransferBlobArray(transfer, m_ID, idCount, "m_ID");
    TransferBlobArray(transfer, m_AxesArray, m_AxesCount, "m_AxesArray");
    if (transfer.IsReading())
    {
        m_Count = nodeCount;
        // A read of 5 nodes and 4 ids ends with a count of 0 and both arrays reset, because one
        // index runs through both. The axes array is kept as read.
        if (nodeCount != idCount)
        {
            m_Count = 0;
            m_Node.Reset();
            m_ID.Reset();
        }
    }
}

template <class TransferFunction>
void SkeletonPose::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_X, m_Count, "m_X");
}

// Returns null for a usable skeleton, otherwise a phrase naming the first problem found. An empty
// skeleton passes without any arrays.
const char* CheckSkeleton(const Skeleton& skeleton)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return "its node arrays are missing";
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return "its axes array is missing";
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // Node 0 must have parent -1, and every later node a parent with a smaller index: node 3
        // may name 0, 1 or 2, but not 3. A single forward pass over the nodes therefore meets each
        // parent before its children.
        if (i == 0 ? node.m_ParentId != -1 : (node.m_ParentId < 0 || static_cast<uint32_t>(node.m_ParentId) >= i))
            return "a node's parent does not come before it";
        // -1 passes without pointing into the axes array. With 4 axes, 0 to 3 pass as well, while
        // 4 and -2 are refused.
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && static_cast<uint32_t>(node.m_AxesId) >= skeleton.m_AxesCount))
            return "a node's axes index is past the axes array";
    }
    return nullptr;
}
}  // namespace orvane::skeleton

// The template bodies are visible only in this source file, so a transfer kind used elsewhere
// needs its own instantiation here to link.
#define VEXRA_INSTANTIATE_SKELETON_TRANSFERS(Kind)                       \
    template void orvane::skeleton::Node::Transfer(Kind&);              \
    template void orvane::skeleton::Limit::Transfer(Kind&);             \
    template void orvane::skeleton::Axes::Transfer(Kind&);              \
    template void orvane::skeleton::Skeleton::Transfer(Kind&);          \
    template void orvane::skeleton::SkeletonPose::Transfer(Kind&);
VEXRA_INSTANTIATE_SKELETON_TRANSFERS(StreamedBinaryRead)
VEXRA_INSTANTIATE_SKELETON_TRANSFERS(StreamedBinaryWrite)
VEXRA_INSTANTIATE_SKELETON_TRANSFERS(CheckedBinaryReader)
VEXRA_INSTANTIATE_SKELETON_TRANSFERS(TypeTreeBuilder)
#undef VEXRA_INSTANTIATE_SKELETON_TRANSFERS
