// The segment band: each vertex moves off its end point across the segment on the screen (its
// side from the second texture coordinate's y), the caps' vertices also outward past their end.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
uniform highp vec4 _ScreenParams;
uniform highp float _EffectValue;
uniform highp float _ObjectScale;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD1;
out highp vec2 vBand;
highp vec4 SegmentClip(highp vec3 point)
{
    return vexra_MatrixVP * (vexra_ObjectToWorld * vec4(point, 1.0));
}
highp vec2 SegmentPixels(highp vec4 clip)
{
    return clip.xy / clip.w * 0.5 * _ScreenParams.xy;
}
void main()
{
    highp vec4 clip = SegmentClip(in_POSITION0.xyz);
    highp vec2 here = SegmentPixels(clip);
    highp vec2 other = SegmentPixels(SegmentClip(in_NORMAL0));
    // Outward: from the other end through this one; across it turns with the end, so the sides
    // of the two ends' vertices (the table's +1 and -1) meet on the right edges.
    highp vec2 away = here - other;
    highp float length2 = dot(away, away);
    highp vec2 outward = length2 > 1e-12 ? away * inversesqrt(length2) : vec2(1.0, 0.0);
    highp vec2 across = vec2(-outward.y, outward.x);
    highp float halfWidth = 0.5 * _EffectValue * _ObjectScale;
    highp vec2 offset = across * (in_TEXCOORD1.y * halfWidth) + outward * (in_TEXCOORD1.x * halfWidth);
    clip.xy += offset / (0.5 * _ScreenParams.xy) * clip.w;
    vBand = in_TEXCOORD1;
    gl_Position = clip;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
in highp vec2 vBand;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    // vBand: x from 0 on the body to 1 at a cap's far edge, y from -1 to 1 across the band.
    highp float reach = length(vBand);
    highp float edge = max(fwidth(reach), 1e-4);
    lowp float cover = clamp((1.0 - reach) / edge + 0.5, 0.0, 1.0);
    outColor = vec4(_Color.rgb, _Color.a * cover);
}
#endif
