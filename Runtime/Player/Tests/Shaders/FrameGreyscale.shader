# An image filter: the source's luminance (Rec. 709 weights) in every channel.
shader Hidden/Test/FrameGreyscale
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant FrameFilters.glsl GREYSCALE
  end
end
