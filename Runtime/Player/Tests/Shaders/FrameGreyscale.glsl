// The source's luminance in every channel.
uniform highp vec4 _MainTex_ST;
// The blit quad spans 0..1 under the blit's orthographic projection.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 colour = texture(_MainTex, vTexCoord);
    lowp float grey = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    outColor = vec4(grey, grey, grey, colour.a);
}
#endif
