#pragma once
// Shader tags: tag names and values ("LIGHTMODE" = "SHADOWCASTER", "RenderType" = "Opaque") become
// ShaderTagIDs handed out by one process-wide registry that compares texts with ASCII letters
// folded to lower case. The well-known tags below and the light-mode values are registered first
// by InitializeShaderTags, so their ids are fixed (0-26); later texts get 27, 28, ...
//
//     if (pass.GetTag(kShaderTagLightMode) == kLightModeTagValueIDs[kLightModeShadowCaster]) ...
//
// GetShaderTagID and GetShaderTagName are safe from any thread (one reader-writer lock).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct ShaderTagID
{
    int32_t id = 0;
    friend bool operator==(ShaderTagID a, ShaderTagID b) { return a.id == b.id; }
    friend bool operator!=(ShaderTagID a, ShaderTagID b) { return a.id != b.id; }
};

// The well-known ids (0 until start-up).
extern ShaderTagID kShaderTagLightMode;            // "LIGHTMODE"
extern ShaderTagID kShaderTagShadowCaster;         // "SHADOWCASTER"
extern ShaderTagID kShaderTagShadowCollector;      // "SHADOWCOLLECTOR"
extern ShaderTagID kShaderTagVertex;               // "Vertex"
extern ShaderTagID kShaderTagVertexLM;             // "VertexLM"
extern ShaderTagID kShaderTagVertexLMRGBM;         // "VertexLMRGBM"
extern ShaderTagID kShaderTagTrue;                 // "true"
extern ShaderTagID kShaderTagQueue;                // "QUEUE"
extern ShaderTagID kShaderTagRequireOptions;       // "REQUIREOPTIONS"
extern ShaderTagID kShaderTagForceNoShadowCasting; // "FORCENOSHADOWCASTING"
extern ShaderTagID kShaderTagIgnoreProjector;      // "IGNOREPROJECTOR"
extern ShaderTagID kShaderTagShadowSupport;        // "SHADOWSUPPORT"
extern ShaderTagID kShaderTagPassFlags;            // "PASSFLAGS"
extern ShaderTagID kShaderTagRenderType;           // "RenderType"
extern ShaderTagID kShaderTagDisableBatching;      // "DisableBatching"
extern ShaderTagID kShaderTagLodFading;            // "LodFading"
extern ShaderTagID kShaderTagRenderPipeline;       // "RenderPipeline"

enum LightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrePassBase,
    kLightModePrePassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeMotionVectors,
    kLightModeNeverExecuted,
    kLightModeCount,
};
// The tag value id of each light mode.
extern ShaderTagID kLightModeTagValueIDs[kLightModeCount];

ShaderTagID GetShaderTagID(const char* text);
inline ShaderTagID GetShaderTagID(const core::string& text) { return GetShaderTagID(text.c_str()); }
// "" for 0, the text as first registered, "<unknown tag>" for an id never handed out.
core::string GetShaderTagName(ShaderTagID id);
// The light mode of a pass from its "LIGHTMODE" tag value (0 when it has none: pass the id 0).
LightMode LightModeFromTagValue(ShaderTagID value);

void InitializeShaderTags();
void CleanupShaderTags();
