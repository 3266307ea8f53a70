// The field's cell markers: the atlas's texel times the tint, its alpha scaled by the fade.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vUv;
void main()
{
    vUv = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform mediump float _Fade;
in highp vec2 vUv;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 color = texture(_MainTex, vUv) * _Color;
    color.a *= clamp(_Fade, 0.0, 1.0);
    outColor = color;
}
#endif
