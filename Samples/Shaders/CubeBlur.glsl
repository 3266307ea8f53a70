// The cube passes' quad carries the face's corner directions as its texture coordinates. The taps
// sit at odd multiples of half a step from the direction (moved onto its face's plane), along the
// face's two axes: each texel of the next mip lies on a corner of four source texels, so the taps
// fall on source texel centres.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vDirection;
void main()
{
    vDirection = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 vDirection;
layout(location = 0) out highp vec4 outColor;
void main()
{
    highp vec3 a = abs(vDirection);
    highp vec3 n;
    highp vec3 u;
    highp vec3 v;
    if (a.x >= a.y && a.x >= a.z)
    {
        n = vDirection / a.x;
        u = vec3(0.0, 0.0, 1.0);
        v = vec3(0.0, 1.0, 0.0);
    }
    else if (a.y >= a.z)
    {
        n = vDirection / a.y;
        u = vec3(1.0, 0.0, 0.0);
        v = vec3(0.0, 0.0, 1.0);
    }
    else
    {
        n = vDirection / a.z;
        u = vec3(1.0, 0.0, 0.0);
        v = vec3(0.0, 1.0, 0.0);
    }
    highp float stepSize = _Texel * _Scale;
    int radius = int(_Radius);
    highp vec4 sum = vec4(0.0);
    for (int j = -radius; j < radius; ++j)
        for (int i = -radius; i < radius; ++i)
            sum += textureLod(_MainTex, n + ((float(i) + 0.5) * stepSize) * u + ((float(j) + 0.5) * stepSize) * v, _Level);
    highp float count = float(4 * radius * radius);
    outColor = count > 0.0 ? sum / count : textureLod(_MainTex, vDirection, _Level);
}
#endif
