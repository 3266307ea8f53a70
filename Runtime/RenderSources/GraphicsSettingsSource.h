#pragma once
// Graphics settings from text, for the sample bundle's writer and tests: one statement a line, '#'
// starting a comment, a quoted word keeping its spaces. Statements that are left out keep the
// values of a new manager.
//
//     external "library/vexra default resources"   # file index 1 of the references below (2, 3 ...)
//     builtin lightHalo 1 1 72                # type name, mode (0 off), shader: file index, path id
//     builtin deferred 0                      # mode only; the shader stays none
//     alwaysIncluded 1 72                     # a shader always included (file index, path id)
//     preloaded 1 90                          # a shader variant collection warmed up at start-up
//     spritesDefaultMaterial 1 10100          # also customRenderPipeline <file index> <path id>
//     tier 2 renderingPath=1 hdrMode=2 realtimeGICPUUsage=25 useCascadedShadowMaps=1 enableLPPV=0 useHDR=1
//     transparencySortMode 2
//     transparencySortAxis 0 1 0
//     lightsUseLinearIntensity 1              # also lightsUseColorTemperature; 0 or 1
//
// The built-in type names: deferred, deferredReflections, legacyDeferred, screenSpaceShadows,
// depthNormals, motionVectors, lightHalo, lensFlare. File index 0 is the written file itself; "0 0"
// is no object. References become instance ids that the writer maps to their file and path id.
#include "Runtime/Core/Containers/String.h"

class GraphicsSettings;
class SerializedFileWriter;

// Fills settings from the text; false with "<sourceName> line N: ..." in error (settings then
// holds the statements before that line).
bool ReadGraphicsSettingsSource(const core::string& text, const char* sourceName, GraphicsSettings& settings,
                                SerializedFileWriter& writer, core::string& error);
