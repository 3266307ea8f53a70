#version 300 es
// A position per vertex moved by the view-projection built-in and the material's _Warp, both
// members of one uniform block; every pixel white.
#ifdef VERTEX
in highp vec4 in_POSITION0;
layout(std140) uniform PerDraw
{
    highp mat4 _Warp;
    highp mat4 vexra_MatrixVP;
};
void main()
{
    gl_Position = vexra_MatrixVP * (_Warp * in_POSITION0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(1.0);
}
#endif
