#pragma once
// The graph text the package tool reads: one statement a line, '#' starts a comment.
//
//   graph <name>
//   input <uid> <identifier> <type> [default=a,b,c,d] [min=...] [max=...] [item=<value>:<label>]...
//   node <name> <kind> [in=<node>,...] [p=a,b,...] [bind=<input identifier>[:<first parameter>]]
//   output <uid> <identifier> <node> [format=<code>] [mipmaps=<count>]
//
// Types: float float2 float3 float4 int image int2 int3 int4. Kinds: uniform gradient valuenoise
// gradientnoise bricks blend levels warp normal shuffle switch. Nodes are named; a node reads only
// nodes above it. Errors name the line.
#include <string>

#include "Kits/Substance/SubstancePackage.h"

namespace substance
{
bool ParseGraphText(const std::string& text, Package& out, std::string& error);
}  // namespace substance
