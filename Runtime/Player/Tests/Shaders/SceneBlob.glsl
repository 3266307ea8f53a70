// A projector's blob shadow: one minus a radial falloff around the centre of the projector's
// texture space, multiplied onto what the receiver drew.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp mat4 vexra_Projector;
#ifdef VERTEX
in highp vec4 in_POSITION0;
out highp vec4 vProjected;
void main()
{
    vProjected = vexra_Projector * in_POSITION0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
in highp vec4 vProjected;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec2 uv = vProjected.xy / vProjected.w;
    highp float r = length(uv - vec2(0.5)) * 2.0;
    lowp float shade = 1.0 - 0.8 * clamp(1.0 - r, 0.0, 1.0);
    outColor = vec4(shade, shade, shade, 1.0);
}
#endif
