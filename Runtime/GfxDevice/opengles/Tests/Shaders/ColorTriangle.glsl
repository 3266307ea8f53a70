#version 300 es
// A position and a colour per vertex, the colour passed through.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
out mediump vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
in mediump vec4 vs_COLOR0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
#if defined(GL_ES)
    SV_Target0 = vs_COLOR0;
#endif
}
#endif
