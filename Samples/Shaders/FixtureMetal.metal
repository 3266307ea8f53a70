#include <metal_stdlib>
using namespace metal;

struct FixtureBlock
{
    float4x4 vexra_MatrixMVP;
    float4 _Color;
};

struct VertexInput
{
    float4 position [[attribute(0)]];
};

struct VertexOutput
{
    float4 position [[position]];
};

vertex VertexOutput fixtureVertex(VertexInput input [[stage_in]], constant FixtureBlock& block [[buffer(0)]])
{
    VertexOutput output;
    output.position = block.vexra_MatrixMVP * input.position;
    return output;
}

fragment half4 fixtureFragment(VertexOutput input [[stage_in]], constant FixtureBlock& block [[buffer(0)]])
{
#ifdef FIXTURE_TINT
    return half4(block._Color);
#else
    return half4(1.0h);
#endif
}
