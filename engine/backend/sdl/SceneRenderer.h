#pragma once

#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GpuResources.h"
#include "engine/backend/sdl/ToonProperties.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class RenderModule;
struct RenderBatch;

/// Counts of the last Draw, for benchmarks and checks.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0; ///< of the mesh draws, outline shells included, each instance counted
    int vertices = 0;  ///< the vertices those draws hand to the vertex stage, each instance counted
    int particles = 0;
};

/// Whether any point of `box`, grown by `reach` on every side, may lie in the ambiance's distance fog
/// (seen from `eye`) or its height fog; false when there is no fog. A draw for which this is false
/// everywhere is shaded without the fog, which would add nothing to it.
bool MayReceiveFog(const Bounds& box, float reach, const Vector3& eye, const ToonAmbiance& ambiance);

/// How many triangles SceneRenderer should hand the GL driver at a time on the renderer that reports
/// itself as `glRenderer` (GL_RENDERER); 0 for a whole frame at once.
///
/// Mesa's llvmpipe processes the vertices and bins the triangles on the thread that makes the GL calls,
/// and its rasterizer threads start shading only when a scene is flushed: handed a frame in one piece,
/// they wait through all of its binning, and then the binning thread waits for them. Handed in pieces,
/// the two overlap. A GPU, above all a tiled one as in a phone, is better given the frame whole.
int FlushIntervalFor(std::string_view glRenderer);

/// Draws the render model with the toon shader: every enabled camera in order (the first clears to its
/// background or the ambiance's sky), opaque then transparent draws as the draw list orders them, each
/// run of one mesh, material and texture as one instanced call, an outline pass where a renderer asks
/// for one, and the particle systems as camera-facing quads. Needs a current GL context throughout.
///
/// A frame is two halves: Prepare reads the render model (culling, draw order, instance data, particle
/// quads) and only uploads meshes and textures it has not seen; Submit issues the draws of what Prepare
/// gathered. Nothing may change the render model in between, but other GL work may: a window host shows
/// the previous frame there, while the rasterizer still works on it.
class SceneRenderer {
public:
    SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();

    /// Compiles the shaders and makes the buffers; false with the reason in `error`.
    bool Init(std::string& error);
    /// Prepare then Submit.
    void Draw(RenderModule& module, int width, int height);
    /// Gathers the next frame's draws for a framebuffer of width x height pixels (the screen's size).
    void Prepare(RenderModule& module, int width, int height);
    /// Draws what the last Prepare gathered into the current framebuffer; once per Prepare.
    void Submit();
    const RenderStats& stats() const { return stats_; }
    TextureCache& textures() { return textures_; }
    /// Flushes after each run of draws that brings the frame's triangles `triangles` past the last flush;
    /// 0 (the default) never flushes. The picture is the same either way.
    void SetFlushInterval(int triangles) { flushInterval_ = triangles; }

    /// Direction towards the key light, in world space (unit length).
    Vector3 lightDirection;

private:
    struct InstanceData;
    struct Run;
    struct ParticleDraw;
    struct Pass;

    void PrepareCamera(RenderModule& module, const Camera& camera, const ToonAmbiance& ambiance, Pass& pass);
    void DrawPass(const Pass& pass, const ToonAmbiance& ambiance);
    void DrawSky(const Pass& pass, const ToonAmbiance& ambiance, bool behindScene);
    void CollectRuns(RenderModule& module, const std::vector<RenderBatch>& batches, const Camera& camera,
                     const ToonAmbiance& ambiance, Pass& pass);
    void SetSceneUniforms(const GlProgram& program, const Pass& pass, const ToonAmbiance& ambiance);
    void BindInstances(size_t firstInstance) const;
    void DrawRun(const Run& run);
    void PrepareParticles(RenderModule& module, const Camera& camera, Pass& pass);
    void DrawParticles(const Pass& pass);

    // Variants by the bits of ToonVariant (transparent, textured, fogged) and OutlineVariant.
    GlProgram toon_[8];
    GlProgram outline_[4];
    GlProgram sky_;
    GlProgram particles_;
    GLuint instanceBuffer_ = 0;
    GLuint skyArray_ = 0;
    GLuint particleArray_ = 0;
    GLuint particleQuad_ = 0;
    GLuint particleBuffer_ = 0;
    MeshCache meshes_;
    TextureCache textures_;
    // What the last Prepare gathered, one pass per camera that covers pixels; kept (with their
    // vectors' room) from frame to frame.
    std::vector<Pass> passes_;
    size_t passCount_ = 0;
    bool prepared_ = false;
    bool anyCamera_ = false;
    int width_ = 0;
    int height_ = 0;
    ToonAmbiance ambiance_;
    RenderStats stats_;
    int flushInterval_ = 0;
    int flushedTriangles_ = 0; ///< stats_.triangles at this frame's last flush
};

} // namespace engine
