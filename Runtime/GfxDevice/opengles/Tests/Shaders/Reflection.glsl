#version 310 es
// One of every kind of resource a program reads or writes, each used so that none is optimised
// away: value uniforms of every shape, matrices declared as column vectors, an array, a uniform
// block, samplers of three dimensions, an image, and a storage block with its counter.
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp vec4 hlslcc_mtx4x4vexra_ObjectToWorld[4];
uniform highp vec4 hlslcc_mtx4x4_Projector[4];
void main()
{
    highp vec4 world = hlslcc_mtx4x4vexra_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4vexra_ObjectToWorld[1] * in_POSITION0.y +
                       hlslcc_mtx4x4vexra_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4vexra_ObjectToWorld[3];
    gl_Position = hlslcc_mtx4x4_Projector[0] * world.x + hlslcc_mtx4x4_Projector[1] * world.y +
                  hlslcc_mtx4x4_Projector[2] * world.z + hlslcc_mtx4x4_Projector[3] * world.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
precision highp int;
uniform float _Scale;
uniform vec2 _Offset;
uniform vec4 _Color;
uniform ivec3 _Steps;
uniform uint _Mask;
uniform mat3 _Rotation;
uniform mat4 _Transform;
uniform vec4 _Weights[3];
uniform sampler2D _MainTex;
uniform mediump samplerCube _Cube;
uniform mediump sampler2DArray _Layers;
layout(std140) uniform PerMaterial
{
    vec4 _Tint;
    float _Gain;
};
layout(binding = 3, rgba8) uniform writeonly highp image2D _Output;
layout(std430, binding = 2) buffer Results
{
    uint values[];
};
layout(binding = 1, offset = 4) uniform atomic_uint Results_counter;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    uint slot = atomicCounterIncrement(Results_counter);
    values[slot] = _Mask + uint(_Steps.x + _Steps.y + _Steps.z);
    vec3 turned = _Rotation * vec3(_Offset, _Scale);
    vec4 sampled = texture(_MainTex, _Offset) + texture(_Cube, turned) + texture(_Layers, vec3(_Offset, 1.0));
    vec4 colour = (_Transform * _Color) * sampled * _Tint * _Gain + _Weights[0] + _Weights[1] + _Weights[2];
    imageStore(_Output, ivec2(gl_FragCoord.xy), colour);
    SV_Target0 = colour;
}
#endif
