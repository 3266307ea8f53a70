# One pass drawing _Color times _MainTex (sampled at the texture's centre), for materials.
shader Test/ColorTexture
property _Color "Color" color 1 1 1 1 gamma
property _Cutoff "Cutoff" float 0.5
property _MainTex "Base" texture white 2
subshader
  pass MAIN
    state zTest 8
    state zWrite 0
    state culling 0
    variant ColorTexture.glsl
  end
end
