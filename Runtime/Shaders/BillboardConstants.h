#pragma once
// The billboard constants of the view being rendered: the horizontal forward ("vexra_BillboardNormal")
// and right ("vexra_BillboardTangent") directions, the eye position with its heading angle
// ("vexra_BillboardCameraParams"), and the keyword "BILLBOARD_FACE_CAMERA_POS" that makes billboards
// face the eye position instead of the view direction. Cameras set them before rendering; shadow
// rendering overrides them inside a scope that restores what it found.
//
//     BillboardConstantsScope scope(keywords, builtins);
//     scope.Set(true, lightViewMatrix, lightPosition);   // restored when the scope ends
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The keyword's index (registered on first use).
int32_t GetBillboardFaceCameraPosKeyword();
// The ids billboard shaders and materials use (resolved from statics at the names' start-up); the
// engine sets only the first three.
enum BillboardPropertyName : int32_t
{
    kBillboardTangent = 0,
    kBillboardNormal,
    kBillboardCameraParams,
    kBillboardInfo,
    kBillboardSize,
    kBillboardImageTexCoords,
    kBillboardPropertyNameCount,
};
const FastPropertyName& GetBillboardPropertyName(BillboardPropertyName which);
// Sets or clears the keyword, writes the three vectors from the world-to-camera matrix and the eye,
// and answers the heading angle (0 <= angle < 2 pi).
float SetBillboardShaderParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtins, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& eye);

class BillboardConstantsScope
{
public:
    BillboardConstantsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtins);
    ~BillboardConstantsScope();
    BillboardConstantsScope(const BillboardConstantsScope&) = delete;
    BillboardConstantsScope& operator=(const BillboardConstantsScope&) = delete;
    void Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& eye);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Builtins;
    Vector4f m_Tangent, m_Normal, m_CameraParams;
    bool m_KeywordWasSet;
    bool m_Changed = false;
};
