#pragma once
// The shader builder's Metal variants: the file's vertex and fragment functions are found the way
// the device's library finds them (the Metal kit compiles the text and scans its declarations),
// and each stage's sub-program carries the program blob the Metal device reads (entry point name,
// then the source: a "#define <keyword> 1" line per keyword in front of the file).
#include <string>

#include "Tools/ShaderBuilder/ShaderDescription.h"

struct SerializedSubProgram;

// Fills the vertex (type 23) and fragment (type 24) sub-programs of the variant: code, type,
// keywords and the position at input slot 0. False with "<file>:<line>: <reason>" in error when
// the kit refuses the text or it does not declare exactly one vertex and one fragment function.
bool BuildMetalVariant(const std::string& file, const std::string& fileText, const ShaderVariantSource& variant,
                       SerializedSubProgram& vertex, SerializedSubProgram& fragment, std::string& error);

// The Metal form of a checked OpenGL ES 3 variant (glsl as GlslCompiler::Build reflected it): the
// source declares the entry points "vexraGlslVertex" and "vexraGlslFragment" for the kit's scan,
// then, after a "@@gles-program" line, the binding table and, after "@@source", the program's
// stored text, which the kit runs on OpenGL ES. Table lines:
//   @@buffer <index> <size> <block> <name>     a constant buffer of the vertex stage; block 0 is
//                                              the loose uniforms, 1 a uniform block of the text
//   @@uniform <buffer> <offset> <type> <rows> <columns> <count> <name>
//                                              type 0 float, 1 int, 2 bool; count 0 one value
//   @@texture <index> <sampler> <dimension> <name>   a fragment-stage texture and its sampler
//   @@attribute <location> <name>              a vertex input at its attribute index
// The loose uniforms are laid out in buffer 0 ("VexraGlobals") in the Metal device's packing, each
// starting on 16 bytes; the blocks follow with the offsets the GL compiler gave. The vertex
// sub-program carries the channels and the values, the fragment one the textures.
void BuildMetalFormOfGlsl(const SerializedSubProgram& glsl, SerializedSubProgram& vertex, SerializedSubProgram& fragment);
