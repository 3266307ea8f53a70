# The particle frame test's alpha-blended particles ("Particles/AlphaBlended": the shader tool takes
# one-word names): texture times vertex colour, blended over
# what is behind (source alpha, one minus source alpha), both sides, no depth writes.
shader Particles/AlphaBlended
property _TintColor "Tint" color 1 1 1 1
property _MainTex "Particle" texture white 2
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant SceneHalo.glsl PARTICLE
  end
end
