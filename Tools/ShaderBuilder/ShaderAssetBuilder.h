#pragma once
// Turns a parsed shader description into the stored bytes of its Shader object: every variant of
// every pass is compiled and reflected (GlslCompiler), written as a binary entry into the program
// data of its platform, the sub-programs of the vertex and fragment stages name their entries,
// and each platform's data is compressed with LZ4 HC into the blob table.
//
// On Metal each stage's entry carries its own program blob (Tools/ShaderBuilder/MetalSource.h).
// On OpenGL ES a variant is one GLSL program: the vertex stage's entry carries the combined text
// (the device cuts it into its stages), the fragment stage's entry an empty text.
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/ShaderBuilder/ShaderDescription.h"

class GlslCompiler;

// The native-order bytes of the Shader object (what the serialized-file writer's "objectfile"
// statement places into a file). False with the reason (file and line for GLSL errors) in error.
bool BuildShaderObject(ShaderDescription& description, const std::string& descriptionFolder, GlslCompiler& compiler,
                       std::vector<uint8_t>& bytes, std::string& error);
