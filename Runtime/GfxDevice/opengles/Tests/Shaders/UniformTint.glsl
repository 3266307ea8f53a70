#version 300 es
// A position per vertex; every pixel takes the colour of the uniform _Tint.
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform mediump vec4 _Tint;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = _Tint;
}
#endif
