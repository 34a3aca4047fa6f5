#pragma once

namespace engine::ShaderSource {

// GLSL ES 3.00 bodies (GlProgram::Build adds the version line, precision and defines).

/// The toon shader's vertex stage, shared by its colour and depth passes. Per-vertex attributes in the
/// MeshAttribute slots, per-instance attributes after them (model matrix, tint, mask, pulse, outline,
/// and exposure / alpha / outline thickness).
extern const char* const TOON_VERTEX;
/// The toon colour pass; `#define TRANSPARENT` gives the blended variant, `#define TEXTURED` samples
/// the material's texture (without it the texture is the plain white one), `#define FOG` applies the
/// distance and height fog (without it the draw lies outside both).
extern const char* const TOON_FRAGMENT;
/// The outline pass: back faces of the mesh pushed out along its shell directions; `TRANSPARENT` and
/// `FOG` as for the toon pass.
extern const char* const OUTLINE_VERTEX;
extern const char* const OUTLINE_FRAGMENT;
/// The sky behind the scene: a full-screen triangle blending horizon to sky by the view ray's height.
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;
/// Particles: camera-facing quads, a soft disc or the material's texture.
extern const char* const PARTICLE_VERTEX;
extern const char* const PARTICLE_FRAGMENT;
/// The interface: rounded rectangles, sprites (`#define SPRITE`), glyphs (`#define GLYPH`) and radial
/// fills (`#define WEDGE`) in screen pixels.
extern const char* const UI_VERTEX;
extern const char* const UI_FRAGMENT;

} // namespace engine::ShaderSource
