# Copies the first slice of a texture array to the target unchanged.
shader Hidden/VR/BlitCopyFromTexArray
property _MainTex "Texture" texture white 5
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant BlitCopyFromTexArray.glsl
  end
end
