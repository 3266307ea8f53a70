// The mesh cutting code's small records.
#include "Game/Scene/Effects/MeshRecords.h"

#include "Kits/Corvic/Corlib.h"

namespace Game
{
// Fills a mesh edge from its two vertices, turns away both directions of native marshalling for
// the hit record, and registers the four record types with an image. The edge's direction is
// computed once, so a vertex moved later does not change it.
void MeshEdge::Construct(MeshVertex* a, MeshVertex* b)
{
    if (a == nullptr || b == nullptr)
        cv::ThrowNullReference();
    vertexA = a;
    vertexB = b;
    direction = b->position - a->position;
}

void EdgeHit::MarshalToNative(const EdgeHit&, void*)
{
    cv::ThrowByName("System.Runtime.InteropServices", "MarshalDirectiveException", kMarshalError);
}

EdgeHit EdgeHit::MarshalFromNative(const void*)
{
    cv::ThrowByName("System.Runtime.InteropServices", "MarshalDirectiveException", kMarshalError);
}

void RegisterMeshRecordClasses(cv::Image* image)
{
    cv::RegisterClass<MeshVertex>(image);
    cv::RegisterClass<MeshEdge>(image);
    cv::RegisterClass<EdgeHit>(image);
    cv::RegisterClass<TransformPreset>(image);
}
}  // namespace Game
