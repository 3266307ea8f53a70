#pragma once
// Materials from text, for the serialized-file writer tool, fixtures and tests: the lines of an
// "engine <path id> Material" block of a serialized-file source, one statement a line:
//
//     name Red                        # the object's name
//     shader 1 72                     # the shader: file index (0 this file, n the source's n-th
//                                     # "external"), path id
//     float _Cutoff 0.5
//     color _Color 1 0 0 1            # r g b a, in gamma space
//     texture _MainTex 0 12 scale 2 2 offset 0.5 0   # file index and path id (0 0: none)
//     keywords FOG_EXP _EMISSION      # enabled keywords
//     queue 3000                      # render queue (-1: the shader's)
//     tag RenderType Opaque           # a tag override
//     disable SHADOWCASTER            # a disabled pass (light mode)
//     lightmapflags 4 | instancing 1 | doublesidedgi 1
//
// Property names may repeat across kinds but not within one. A ".material" file (the "material"
// command) holds the same statements, and "external <path>" lines naming the files its references'
// file indexes count (1, 2, ... in the order given). With a file resolver (the scene sources'
// materials), a texture may name its source file instead of a file index and path id:
//
//     texture _MainTex checker.texture scale 4 4
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class Material;
class SerializedFileWriter;

// The texture made from a file a texture statement names: its instance id, or 0 with the reason in
// error.
using MaterialTextureResolver = int32_t (*)(const std::string& file, void* userData, core::string& error);

// Fills the material from the lines; false with "line N: ..." in error. References are made into
// instance ids mapped in the writer to their file index and path id; a texture named by its file
// goes through resolveTexture (without one such a statement is malformed).
bool ReadMaterialSource(const std::vector<std::pair<int, std::string>>& lines, Material& material,
                        SerializedFileWriter& writer, core::string& error,
                        MaterialTextureResolver resolveTexture = nullptr, void* resolverData = nullptr);

// The writer's maker of "engine" blocks for Material: the material is made, filled and added to the
// writer and kept until ReleaseSourceMaterials.
bool MakeMaterialFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                            SerializedFileWriter& writer, core::string& error);
void ReleaseSourceMaterials();

// The "material" command: one material per ".material" source (path ids 1, 2, ...) into out, the
// saved properties in the earlier layout when version2Sheets. False with "<file> line N: ...".
bool WriteMaterialSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                          uint32_t version, bool version2Sheets, core::string& error);
