// Canvas geometry: positions are in the root canvas's space, which is also the space of the clip
// rect ((xMin, yMin, xMax, yMax); unbounded when the element does not clip).
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vColor;
out highp vec2 vTexCoord;
out highp vec2 vCanvasPosition;
void main()
{
    vColor = in_COLOR0;
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vCanvasPosition = in_POSITION0.xy;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp vec4 _TextureSampleAdd;
uniform mediump float _UseClipRect;
uniform highp vec4 _ClipRect;
uniform lowp sampler2D _MainTex;
in lowp vec4 vColor;
in highp vec2 vTexCoord;
in highp vec2 vCanvasPosition;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 color = (texture(_MainTex, vTexCoord) + _TextureSampleAdd) * vColor * _Color;
    if (_UseClipRect > 0.5)
    {
        highp vec2 inside = step(_ClipRect.xy, vCanvasPosition) * step(vCanvasPosition, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
#ifdef VEXRA_UI_ALPHACLIP
    // Stencil writers keep the stencil off their (nearly) transparent pixels, the clipped-away
    // ones included.
    if (color.a < 0.001)
        discard;
#endif
    outColor = color;
}
#endif
