// The shadow frame's caster program: into depth maps it writes depth only (the colour is unused);
// with SHADOWS_CUBE (a point light's colour cube) it writes the distance to the light over its range.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
out highp vec3 vToLight;
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
#endif
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vToLight = vec3(0.0);
#ifdef SHADOWS_CUBE
    vToLight = world.xyz - _LightPositionRange.xyz;
#endif
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
in highp vec3 vToLight;
layout(location = 0) out highp vec4 outColor;
void main()
{
    outColor = vec4(length(vToLight) * _LightPositionRange.w);
}
#endif
