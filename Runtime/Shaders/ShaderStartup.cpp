/*
 * Groups property names, keywords, tags and terrain shader names under one callback pair, so a
 * single registration fixes their order.
 */
#include "Runtime/Shaders/ShaderStartup.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TreeWind.h"

namespace
{
void InitializeVocabulary(void*)
{
    InitializeFastPropertyNames();
    ShaderKeywords::Initialize();
    InitializeShaderTags();
    InitializeTerrainShaderNames();
}

void CleanupVocabulary(void*)
{
    // Runs opposite to start-up: the property names, entered first, are released last.
    CleanupShaderTags();
    ShaderKeywords::Cleanup();
    CleanupFastPropertyNames();
}
}  // namespace

void RegisterShaderStartupRecords()
{
    RegisterInitCleanupCallbacks(&InitializeVocabulary, &CleanupVocabulary, 0, nullptr);
}
