// The probe's cube along the reflected view ray, unlit, from its sharpest level.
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
in highp vec3 worldPosition;
in highp vec3 worldNormal;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec3 ray = reflect(normalize(worldPosition - _WorldSpaceCameraPos), normalize(worldNormal));
    outColor = vec4(textureLod(vexra_SpecCube0, ray, 0.0).rgb, 1.0);
}
#endif
