// The meta pass of a test surface: its first UVs placed by the realtime lightmap scale and offset,
// drawn in _Tint.
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 vexra_DynamicLightmapST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
void main()
{
    highp vec2 uv = in_TEXCOORD0 * vexra_DynamicLightmapST.xy + vexra_DynamicLightmapST.zw;
    gl_Position = vexra_MatrixVP * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Tint;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = _Tint;
}
#endif
