#pragma once
// The quantised geometry of a mesh stored with compression 1 (low), 2 (medium) or 3 (high):
// positions, texture coordinates, normal and tangent x and y with their z (and w) signs, colours,
// skin weights in 31sts with their bone indices, and the 16-bit indices, each in a packed bit
// vector. Sub-meshes, bounds, bind poses and blend shapes travel in the mesh's own fields.
//
// Stored form ("CompressedMesh"): "m_Vertices", "m_UV", "m_Normals", "m_Tangents" (floats),
// "m_Weights", "m_NormalSigns", "m_TangentSigns" (integers), "m_FloatColors" (floats),
// "m_BoneIndices", "m_Triangles" (integers), "m_UVInfo" (4 bits per texture coordinate: dimension
// - 1 in the low two, 4 when present; 0 is the older layout of one or two 2D sets).
//
// The record comes from files: Decompress refuses member counts that do not fit one another or the
// mesh's vertex limit, and bit sizes or data that do not hold their items ("Corrupt compressed
// mesh"); the walk over the weights never writes past the skin or reads past the bone indices.
#include <cstdint>

#include "Runtime/Meshes/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
    // Fills the record from the mesh's vertex data, indices and skin with the bit sizes of the
    // level (1 to 3; any other level is taken as 1).
    void Compress(const Mesh& mesh, int32_t level);
    // Rebuilds the mesh's indices, vertex data and skin; false (reported, the mesh unchanged) when
    // the record is not consistent.
    bool Decompress(Mesh& mesh) const;
    bool IsConsistent() const;
    // Whether a transfer filled or described the record (a type-checked read of data without the
    // field leaves it false).
    bool WasRead() const { return m_Transferred; }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        m_Transferred = true;
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

private:
    bool m_Transferred = false;
};
