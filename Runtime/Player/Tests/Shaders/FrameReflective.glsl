// The probe's cube along the reflected view ray, unlit, from its sharpest level; with
// BLEND_PROBES the second probe's cube mixed in by the node's blend weight (the first probe's
// box-minimum w).
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 worldPosition;
out highp vec3 worldNormal;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    worldPosition = world.xyz;
    worldNormal = mat3(vexra_ObjectToWorld) * in_NORMAL0;
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp samplerCube vexra_SpecCube0;
#ifdef BLEND_PROBES
uniform lowp samplerCube vexra_SpecCube1;
uniform highp vec4 vexra_SpecCube0_BoxMin;
#endif
in highp vec3 worldPosition;
in highp vec3 worldNormal;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec3 ray = reflect(normalize(worldPosition - _WorldSpaceCameraPos), normalize(worldNormal));
    highp vec3 colour = textureLod(vexra_SpecCube0, ray, 0.0).rgb;
#ifdef BLEND_PROBES
    colour = mix(textureLod(vexra_SpecCube1, ray, 0.0).rgb, colour, vexra_SpecCube0_BoxMin.w);
#endif
    outColor = vec4(colour, 1.0);
}
#endif
