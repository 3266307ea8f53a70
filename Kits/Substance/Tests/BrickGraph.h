#pragma once
// The tests' brick graph: noise-dirtied tinted bricks ("color" uid 1) in two patterns chosen by an
// enumeration ("pattern" uid 2), outputs 10 (albedo) and 11 (normal), at 2^sizeLog2 texels a side.
#include <string>

inline std::string BrickGraphText(int sizeLog2)
{
    return std::string(R"(graph bricks
input 1 color float4 default=0.7,0.3,0.2,1
input 2 pattern int default=0 item=0:running item=1:stack
input 3 $outputsize int2 default=)") +
           std::to_string(sizeLog2) + "," + std::to_string(sizeLog2) + R"(
input 4 $randomseed int default=0
node noise valuenoise p=4,1,2
node running bricks p=4,2,0.125,0.5
node stack bricks p=4,2,0.125,0
node wall switch in=running,stack bind=pattern
node tint uniform bind=color
node dirt blend in=noise,tint p=1,0.25
node albedo blend in=dirt,wall p=1,1
node normal normal in=wall p=2
output 10 baseColor albedo
output 11 normal normal
)";
}
