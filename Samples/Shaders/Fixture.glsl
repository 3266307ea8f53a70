layout(std140) uniform FixtureBlock
{
    highp mat4 vexra_MatrixVP;
    highp vec4 _Offset;
};
uniform highp mat4 vexra_ObjectToWorld;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
out highp vec3 vNormal;
void main()
{
    vTexCoord = in_TEXCOORD0;
    vNormal = in_NORMAL0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0 + _Offset);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump float _Cutoff;
uniform lowp sampler2D _MainTex;
in highp vec2 vTexCoord;
in highp vec3 vNormal;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, vTexCoord);
    if (albedo.a < _Cutoff)
        discard;
#ifdef FIXTURE_TINT
    albedo *= _Color;
#endif
    outColor = vec4(albedo.rgb * max(normalize(vNormal).y, 0.25), albedo.a);
}
#endif
