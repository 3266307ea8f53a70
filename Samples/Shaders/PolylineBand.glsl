// The polyline band: each vertex moves off its point across the band's direction on the screen
// (its side from the first texture coordinate's y), the caps' vertices also along it past the end.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
uniform highp vec4 _ScreenParams;
uniform highp float _EffectValue;
uniform highp float _ObjectScale;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec4 in_TANGENT0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD1;
out highp vec2 vBand;
highp vec4 BandClip(highp vec3 point)
{
    return vexra_MatrixVP * (vexra_ObjectToWorld * vec4(point, 1.0));
}
highp vec2 BandPixels(highp vec4 clip)
{
    return clip.xy / clip.w * 0.5 * _ScreenParams.xy;
}
highp vec2 BandDirection(highp vec2 v)
{
    highp float length2 = dot(v, v);
    return length2 > 1e-12 ? v * inversesqrt(length2) : vec2(1.0, 0.0);
}
void main()
{
    highp vec4 clip = BandClip(in_POSITION0.xyz);
    highp vec2 here = BandPixels(clip);
    highp vec2 first = BandPixels(BandClip(in_NORMAL0));
    highp vec2 second = BandPixels(BandClip(in_TANGENT0.xyz));
    highp float side = in_TEXCOORD0.y * 2.0 - 1.0;
    // The start's two pairs hold the point ahead in their normal (their side marks run -1, +1),
    // every later pair the point behind (+1, -1).
    bool atStart = side * in_TEXCOORD1.y > 0.0;
    highp vec2 forward;
    highp float mitre = 1.0;
    if (atStart)
        forward = BandDirection(first - here);
    else
    {
        highp vec2 back = BandDirection(here - first);
        forward = back;
        // The end's pairs hold the point behind in both neighbours; inner points join their two
        // segments, widened so that each segment keeps its width (at most twice at sharp turns).
        if (distance(first, second) > 1e-3)
        {
            forward = BandDirection(back + BandDirection(second - here));
            mitre = 1.0 / max(dot(forward, back), 0.5);
        }
    }
    highp float halfWidth = 0.5 * _EffectValue * _ObjectScale;
    highp vec2 across = vec2(-forward.y, forward.x);
    highp float capSign = atStart ? -1.0 : 1.0;
    highp vec2 offset = across * (side * halfWidth * mitre) + forward * (capSign * in_TEXCOORD1.x * halfWidth);
    clip.xy += offset / (0.5 * _ScreenParams.xy) * clip.w;
    vBand = vec2(in_TEXCOORD1.x, side);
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
