# Copies a depth texture: its depth into the target's depth and, as grey, into its colour.
shader Hidden/BlitCopyDepth
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 1
    state culling 0
    variant BlitCopyDepth.glsl
  end
end
