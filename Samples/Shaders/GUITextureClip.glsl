// Screen-space GUI textures: positions in GUI points under the GUI's projection; the main texture
// times the vertex colour. The GUI clip-texture matrix maps the (view-space) position onto the
// clip square, whose inside is [0.0625, 0.9375] on both axes (where the 16 x 16 clip texture is
// opaque): outside it the fragment is transparent.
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
    lowp vec4 color = texel * vColor;
    highp vec2 inside = step(vec2(0.0625), vClip) * step(vClip, vec2(0.9375));
    color.a *= inside.x * inside.y;
    outColor = color;
}
#endif
