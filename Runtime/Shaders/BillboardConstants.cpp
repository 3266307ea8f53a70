/*
 * Turns a world-to-camera matrix and an eye position into three shader vectors and one keyword,
 * and can put the earlier values back. SetBillboardShaderParams does the arithmetic and writes
 * straight into the caller's keyword set and parameter block. BillboardConstantsScope copies the
 * old state when it is built, forwards Set to that function, and writes the copies back on
 * destruction. Both objects it refers to must therefore outlive it.
 */
#include "Runtime/Shaders/BillboardConstants.h"

#include <cmath>

#include "Runtime/Core/Startup/Assert.h"

namespace
{
// Indexed directly by BillboardPropertyName, so the order must match the enum.
FastPropertyName s_BillboardNames[kBillboardPropertyNameCount] = {
    "vexra_BillboardTangent", "vexra_BillboardNormal", "vexra_BillboardCameraParams",
    "vexra_BillboardInfo",    "vexra_BillboardSize",   "vexra_BillboardImageTexCoords",
};
}  // namespace

const FastPropertyName& GetBillboardPropertyName(BillboardPropertyName which)
{
    VEXRA_ASSERT(which >= 0 && which < kBillboardPropertyNameCount);
    return s_BillboardNames[which];
}

int32_t GetBillboardFaceCameraPosKeyword()
{
    static const int32_t s_Keyword = ShaderKeywords::GetIndex("BILLBOARD_FACE_CAMERA_POS");
    return s_Keyword;
}

float SetBillboardShaderParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtins, bool faceCameraPosition,
                               const Matrix4x4f& m, const Vector3f& eye)
{
    if (faceCameraPosition)
        keywords.Enable(GetBillboardFaceCameraPosKeyword());
    else
        keywords.Disable(GetBillboardFaceCameraPosKeyword());
    const Vector3f r0(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    const Vector3f r2(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    // Row 2 turned a quarter circle in the horizontal plane. Row 2 = (0, 0, -1) gives t = (1, 0,
    // 0), n = (0, 0, -1) and an angle of atan2(-1, 0) = -1.571, stored as 4.712.
    Vector3f t(-r2.z, 0.0f, r2.x);
    const float lengthSquared = t.x * t.x + t.z * t.z;
    if (lengthSquared <= 1e-6f)
        t = r0;   // looking straight up or down: the camera's right axis as it is
    else
    {
        const float length = std::sqrt(lengthSquared);
        t = Vector3f(t.x / length, 0.0f, t.z / length);
    }
    Vector3f n(t.z, 0.0f, -t.x);
    // After the fallback above, t may have a vertical part that n leaves out, so n needs its own
    // scaling; a zero length is left as it is to avoid dividing by zero.
    const float normalLength = std::sqrt(n.x * n.x + n.z * n.z);
    if (normalLength > 0.0f)
        n = Vector3f(n.x / normalLength, 0.0f, n.z / normalLength);
    float angle = std::atan2(-t.x, t.z);
    if (angle < 0.0f)
        angle += 6.2831855f;
    builtins.SetVector(kShaderVecBillboardNormal, Vector4f(n.x, n.y, n.z, 0.0f));
    builtins.SetVector(kShaderVecBillboardTangent, Vector4f(t.x, t.y, t.z, 0.0f));
    builtins.SetVector(kShaderVecBillboardCameraParams, Vector4f(eye.x, eye.y, eye.z, angle));
    return angle;
}

BillboardConstantsScope::BillboardConstantsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtins)
    : m_Keywords(keywords),
      m_Builtins(builtins),
      m_Tangent(builtins.vectors[kShaderVecBillboardTangent]),
      m_Normal(builtins.vectors[kShaderVecBillboardNormal]),
      m_CameraParams(builtins.vectors[kShaderVecBillboardCameraParams]),
      m_KeywordWasSet(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()))
{
}

void BillboardConstantsScope::Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& eye)
{
    SetBillboardShaderParams(m_Keywords, m_Builtins, faceCameraPosition, worldToCamera, eye);
    m_Changed = true;
}

BillboardConstantsScope::~BillboardConstantsScope()
{
    // Without a Set there is nothing to undo. After several, the state from construction returns,
    // not that of the previous Set.
    if (!m_Changed)
        return;
    if (m_KeywordWasSet)
        m_Keywords.Enable(GetBillboardFaceCameraPosKeyword());
    else
        m_Keywords.Disable(GetBillboardFaceCameraPosKeyword());
    m_Builtins.SetVector(kShaderVecBillboardTangent, m_Tangent);
    m_Builtins.SetVector(kShaderVecBillboardNormal, m_Normal);
    m_Builtins.SetVector(kShaderVecBillboardCameraParams, m_CameraParams);
}
