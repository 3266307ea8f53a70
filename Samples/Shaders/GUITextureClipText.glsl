// GUI text: as GUITextureClip.glsl, but the glyph texture gives only coverage (its alpha) and
// the vertex colour times the material's colour tints it.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixV;
uniform highp mat4 vexra_MatrixVP;
uniform highp mat4 vexra_GUIClipTextureMatrix;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vColor;
out highp vec2 vTexCoord;
out highp vec2 vClip;
void main()
{
    highp vec4 world = vexra_ObjectToWorld * in_POSITION0;
    vColor = in_COLOR0;
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vClip = (vexra_GUIClipTextureMatrix * (vexra_MatrixV * world)).xy;
    gl_Position = vexra_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
in lowp vec4 vColor;
in highp vec2 vTexCoord;
in highp vec2 vClip;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 texel = texture(_MainTex, vTexCoord);
    lowp vec4 color = vec4(vColor.rgb * _Color.rgb, vColor.a * _Color.a * texel.a);
    highp vec2 inside = step(vec2(0.0625), vClip) * step(vClip, vec2(0.9375));
    color.a *= inside.x * inside.y;
    outColor = color;
}
#endif
