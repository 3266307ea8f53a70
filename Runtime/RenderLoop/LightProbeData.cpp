/*
 * Checks loaded light probe data against its probe count, builds its cells from tetrahedra, and
 * exposes it to drawing as plain pointers and counts. The number of positions is the reference for
 * the other arrays.
 */
#include "Runtime/RenderLoop/LightProbeData.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"

// GetDrawData casts the coefficient array from one type to the other, which needs equal element
// sizes.
static_assert(sizeof(SphericalHarmonicsL2) == sizeof(LightProbeCoefficients));

// Returns false if something was dropped; the positions are kept either way. Empty coefficients or
// cells are accepted.
bool LightProbeData::AwakeFromLoad()
{
    bool kept = true;
    const int32_t probeCount = static_cast<int32_t>(positions.size());
    if (!coefficients.empty() && static_cast<int32_t>(coefficients.size()) != probeCount)
    {
        ErrorString(Format("Light probe data holds %d coefficient sets for %d probes.", static_cast<int32_t>(coefficients.size()),
                           probeCount).c_str());
        coefficients.clear();
        kept = false;
    }
    if (!cells.empty() &&
        !ValidateLightProbeCells(cells.data(), static_cast<int32_t>(cells.size()), probeCount,
                                 static_cast<int32_t>(hullNormals.size())))
    {
        // Cells are validated against the number of hull normals, so both go together.
        cells.clear();
        hullNormals.clear();
        kept = false;
    }
    return kept;
}

bool LightProbeData::SetTetrahedra(const int32_t* tetrahedra, int32_t count)
{
    return BuildLightProbeCells(positions.data(), static_cast<int32_t>(positions.size()), tetrahedra, count, cells, hullNormals);
}

LightProbeDrawData LightProbeData::GetDrawData() const
{
    // The pointers refer to this object's vectors and are valid only until those change.
    LightProbeDrawData data;
    data.probeCount = static_cast<int32_t>(positions.size());
    data.positions = positions.data();
    if (!coefficients.empty())
        data.coefficients = reinterpret_cast<const LightProbeCoefficients*>(coefficients.data());
    if (!cells.empty())
    {
        data.tetrahedra = cells.data();
        data.tetrahedronCount = static_cast<int32_t>(cells.size());
        data.hullNormals = hullNormals.data();
    }
    return data;
}
