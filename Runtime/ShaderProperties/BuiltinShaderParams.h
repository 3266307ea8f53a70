#pragma once
// The engine's built-in shader parameters: the value block every device carries (vectors,
// matrices and default-texture slots that any pass can bind by name) and the registry that maps
// the names shaders use (aliases and array names included) to their slots.
//
// The three name lists fix the built-in property ids (FastPropertyName.h: 0x40000000, 0x80000000
// and 0xC0000000 plus the list index), which compiled shaders and content store: the lists are
// frozen, entries are never moved or removed. They sit below the device, which owns the values,
// so that the property names can resolve built-in names without it.
//
// The registry is built once by InitializeBuiltinParamNames (the shader system calls it at
// start-up; lookups build it on first use as well) and is read-only afterwards.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

enum : int32_t
{
    kShaderInstanceMatCount = 6,
    kShaderVecCount = 114,
    kShaderMatCount = 19,
    kShaderTexEnvCount = 23,
};

// Instance matrices.
enum : int32_t
{
    kShaderInstanceMatObjectToWorld = 0,
    kShaderInstanceMatWorldToObject,
    kShaderInstanceMatV,
    kShaderInstanceMatInvV,
    kShaderInstanceMatP,
    kShaderInstanceMatVP,
};

// The vector slots the device itself writes, and those of the time built-ins and the billboard
// constants.
enum : int32_t
{
    kShaderVecLightPosition0 = 8,
    kShaderVecWorldSpaceCameraPos = 36,
    kShaderVecProjectionParams = 38,
    kShaderVecScreenParams = 39,
    kShaderVecZBufferParams = 40,
    kShaderVecOrthoParams = 41,
    kShaderVecTime = 73,
    kShaderVecSinTime = 74,
    kShaderVecCosTime = 75,
    kShaderVecPiTime = 76,
    kShaderVecDeltaTime = 77,
    kShaderVecCameraWorldClipPlanes0 = 87,  // .. 92
    kShaderVecBillboardNormal = 105,
    kShaderVecBillboardTangent = 106,
    kShaderVecBillboardCameraParams = 107,
    kShaderVecStereoEyeIndex = 111,
    kShaderVecStereoScaleOffset = 112,
};

// The matrix slots the device's transforms fill.
enum : int32_t
{
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
    kShaderMatWorldToCamera = 4,
    kShaderMatCameraToWorld = 5,
    kShaderMatCameraProjection = 16,
    kShaderMatCameraInvProjection = 17,
};

struct BuiltinTextureSlot
{
    uint32_t textureID;
    int32_t values[4];
};

struct BuiltinShaderParamValues
{
    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    BuiltinTextureSlot textures[kShaderTexEnvCount];

    // Everything 0, except the light positions' x (1), the stereo scale and offset (1, 1, 0, 0)
    // and the texture slots (0, 0, 1, 0, -1).
    BuiltinShaderParamValues();
    void SetVector(int32_t index, const Vector4f& value) { vectors[index] = value; }
    void SetMatrix(int32_t index, const Matrix4x4f& value) { matrices[index] = value; }
};

void InitializeBuiltinParamNames();
void CleanupBuiltinParamNames();

// Halving searches by byte-wise name comparison; false when the name is not built in.
bool GetBuiltinInstanceMatrixParamIndex(const char* name, int32_t& index);
bool GetBuiltinVectorParamIndex(const char* name, int32_t& index);
bool GetBuiltinMatrixParamIndex(const char* name, int32_t& index);
bool GetBuiltinTextureParamIndex(const char* name, int32_t& index);
// 1 except at the first index of an array name (its length).
int32_t GetBuiltinVectorParamArraySize(int32_t index);
int32_t GetBuiltinMatrixParamArraySize(int32_t index);
// "<noninit>" for an index outside the list.
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTextureParamName(int32_t index);
