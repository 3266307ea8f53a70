# A fixture for the tests: keyword variants, a uniform block, an OpenGL ES 2 variant, a grab pass
# and a used pass, properties of every kind and a dependency.
shader Fixture/Everything
fallback Standard
dependency BaseMap Standard
property _Color "Tint" color 1 0.5 0.25 1
property _Offset "Offset" vector 0 0 0 0 gamma
property _Cutoff "Cut-off" range 0.5
property _MainTex "Albedo" texture grey 2
subshader
  tag RenderType Opaque
  lod 300
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state culling 2 _Cull
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant Fixture.glsl
    variant Fixture.glsl FIXTURE_TINT
    variant Fixture100.glsl es2
  end
  grabpass _GrabTexture
  usepass Standard/FORWARD
end
