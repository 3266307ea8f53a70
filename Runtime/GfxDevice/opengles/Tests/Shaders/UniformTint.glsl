#version 300 es
// A position per vertex; every pixel takes the sum of the uniform _Tint and _BlockTint, a member
// of a uniform block.
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform mediump vec4 _Tint;
layout(std140) uniform TintBlock
{
    mediump vec4 _BlockTint;
};
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = _Tint + _BlockTint;
}
#endif
