# The canvases' default shader (the default UI material's): the main texture, plus the canvas's
# texture sample add (which turns alpha-only textures white), times the vertex colour and the
# material's tint; outside the element's clip rect (while the canvas says it clips) transparent;
# blended over what is already drawn. The depth test is the canvas's global z-test mode (always
# while overlays draw, less-or-equal in front of cameras); no depth writes, no culling.
shader "UI/Default"
property _MainTex "Sprite Texture" texture white 2
property _Color "Tint" color 1 1 1 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  tag PreviewType Plane
  tag CanUseSpriteAtlas True
  pass
    state zTest 4 vexra_GUIZTestMode
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant UI-Default.glsl
  end
end
