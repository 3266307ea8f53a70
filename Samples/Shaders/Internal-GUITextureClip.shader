# The GUI styles' backgrounds and images: as Internal-GUITexture.
shader "Hidden/Internal-GUITextureClip"
property _MainTex "Texture" texture white 2
property _Color "Color" color 1 1 1 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant GUITextureClip.glsl
  end
end
