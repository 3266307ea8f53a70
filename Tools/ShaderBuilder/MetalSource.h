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
