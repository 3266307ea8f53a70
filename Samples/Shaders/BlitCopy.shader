# Copies a texture to the target unchanged.
shader Hidden/BlitCopy
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant BlitCopy.glsl
  end
end
