#pragma once
// The baked light probes as stored: probe positions, the tetrahedral cells with their neighbours
// and matrices, the hull normals of the outer cells, and nine RGB coefficients per probe. The
// light-probe set that the lightmap settings reference stores one of these (LightProbes.h);
// loading checks the cells before drawing or the tetrahedron walk may read them.
//
//     transfer.Transfer(m_Data, "m_Data");      // in the owner's Transfer
//     m_Data.AwakeFromLoad();                   // refuses bad cells with one error line
//     const LightProbeDrawData view = m_Data.GetDrawData();
//
// Stored form: "m_Positions" (vector of Vector3f), "m_Tetrahedra" (vector of "LightProbeCell":
// "index0".."index3", "neighbor0".."neighbor3", "matrix0".."matrix11", ints and floats),
// "m_HullNormals" (vector of Vector3f), "m_BakedCoefficients" (vector of SphericalHarmonicsL2).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoop/LightProbeDrawData.h"
#include "Runtime/Serialize/SerializeTraits.h"

// One stored cell ("LightProbeCell"): LightProbeTetrahedron's fields under their stored names,
// twenty 4-byte values, read and written in one block in arrays.
template <>
struct SerializeTraits<LightProbeTetrahedron> : SerializeTraitsValueRecord<LightProbeTetrahedron>
{
    static_assert(sizeof(LightProbeTetrahedron) == 20 * 4);
    static const char* GetTypeString(const void* = nullptr) { return "LightProbeCell"; }
    template <class TransferFunction>
    static void Transfer(LightProbeTetrahedron& cell, TransferFunction& transfer)
    {
        static const char* const kIndexNames[4] = {"index0", "index1", "index2", "index3"};
        static const char* const kNeighborNames[4] = {"neighbor0", "neighbor1", "neighbor2", "neighbor3"};
        static const char* const kMatrixNames[12] = {"matrix0", "matrix1", "matrix2", "matrix3", "matrix4", "matrix5",
                                                     "matrix6", "matrix7", "matrix8", "matrix9", "matrix10", "matrix11"};
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(cell.probes[i], kIndexNames[i]);
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(cell.neighbours[i], kNeighborNames[i]);
        for (int32_t i = 0; i < 12; ++i)
            transfer.Transfer(cell.matrix[i / 4][i % 4], kMatrixNames[i]);
    }
};

struct LightProbeData
{
    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeTetrahedron> cells;
    dynamic_array<Vector3f> hullNormals;
    dynamic_array<SphericalHarmonicsL2> coefficients;

    static const char* GetTypeString() { return "LightProbeData"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The check after loading: cells whose probe or neighbour indices pass the counts (or hull
    // normals that do not match the probes) are refused with one error line and dropped, and so
    // are coefficients whose count is not the probe count ("Light probe data holds %d coefficient
    // sets for %d probes."). False when something was dropped.
    bool AwakeFromLoad();
    // Replaces the cells with those built from inner tetrahedra (BuildLightProbeCells); false,
    // with no cells, when they cannot be built.
    bool SetTetrahedra(const int32_t* tetrahedra, int32_t count);
    // A view over the arrays, valid until they change.
    LightProbeDrawData GetDrawData() const;
};

template <class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(positions, "m_Positions");
    transfer.Transfer(cells, "m_Tetrahedra");
    transfer.Transfer(hullNormals, "m_HullNormals");
    transfer.Transfer(coefficients, "m_BakedCoefficients");
}
