// The vertex-lit form: the ambient colour and up to four lights summed per vertex in view space
// (vexra_LightPosition: w = 0 a direction, 1 a position; vexra_LightAtten.z the quadratic term),
// fading towards the fog colour with linear fog as the pixel-lit form does.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp mat4 vexra_MatrixV;
uniform highp vec4 _WorldSpaceCameraPos;
#ifdef VERTEX
uniform mediump vec4 vexra_LightColor[8];
uniform highp vec4 vexra_LightPosition[8];
uniform highp vec4 vexra_LightAtten[8];
uniform mediump vec4 glstate_lightmodel_ambient;
uniform lowp vec4 _Color;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out mediump vec3 vColor;
out highp vec3 vWorld;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    highp vec3 viewPos = (vexra_MatrixV * world).xyz;
    highp vec3 viewNormal = normalize(mat3(vexra_MatrixV) * (mat3(vexra_ObjectToWorld) * in_NORMAL0));
    mediump vec3 light = glstate_lightmodel_ambient.rgb * 2.0;
    for (int i = 0; i < 4; ++i)
    {
        highp vec3 toLight = vexra_LightPosition[i].xyz - viewPos * vexra_LightPosition[i].w;
        highp float lengthSq = dot(toLight, toLight);
        highp float atten = 1.0 / (1.0 + lengthSq * vexra_LightAtten[i].z);
        light += vexra_LightColor[i].rgb * max(dot(viewNormal, normalize(toLight)), 0.0) * atten;
    }
    vColor = _Color.rgb * light;
    vWorld = world.xyz;
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 vexra_FogParams;
uniform mediump vec4 vexra_FogColor;
uniform lowp vec4 _Color;
in mediump vec3 vColor;
in highp vec3 vWorld;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp float fog = 1.0;
    if (vexra_FogParams.z != 0.0 || vexra_FogParams.w != 0.0)
        fog = clamp(distance(vWorld, _WorldSpaceCameraPos.xyz) * vexra_FogParams.z + vexra_FogParams.w, 0.0, 1.0);
    outColor = vec4(mix(vexra_FogColor.rgb, vColor, fog), _Color.a);
}
#endif
