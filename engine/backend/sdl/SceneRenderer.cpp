/*
 * Draws the cameras' views with toon shading, outlines, sky and particles. Prepare reads the scene
 * and gathers one Pass per camera with a non-empty rectangle, uploading meshes and textures as it
 * goes; Submit then issues the draws from those passes without touching the scene. Within a pass,
 * objects become instances in one buffer and Runs name the ranges drawn by one call. Init must
 * succeed first, and both halves need the GL context. Passes hold GL names and pointers into the
 * caches, which stay good until the next Prepare prunes them.
 */
#include "engine/backend/sdl/SceneRenderer.h"

#include "engine/backend/sdl/ShaderSource.h"
#include "engine/backend/sdl/ToonProperties.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

namespace engine {

/// What the toon shader reads per instance (the attribute slots after the mesh's).
struct SceneRenderer::InstanceData {
    // The four columns of the matrix fill four attribute slots. The struct must stay a plain block
    // of 36 floats (144 bytes), because BindInstances steps through it 16 bytes at a time.
    float model[16];
    float tint[4];
    float mask[4];
    float pulse[4];   ///< pulse colour, alpha = pulse amount x the colour's alpha
    float outline[4]; ///< outline colour, alpha = outline alpha x the colour's alpha
    float params[4];  ///< exposure, alpha, outline thickness, unused
};

/// Consecutive instances drawn by one call, and the outline instances that go with them.
struct SceneRenderer::Run {
    // Points into MeshCache, which owns it.
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    bool transparent = false;
    bool mirrored = false;
    bool textured = false;
    bool fogged = false;
    // Both ranges index Pass::instances: colour instances from first, outline instances from
    // outlineFirst. While CollectRuns is still gathering, outlineFirst counts from the start of
    // the separate outline list.
    size_t first = 0;
    size_t count = 0;
    size_t outlineFirst = 0;
    size_t outlineCount = 0;
};

/// One particle system's quads of a pass.
struct SceneRenderer::ParticleDraw {
    GLuint texture = 0;
    Color tint = Color::White();
    bool textured = false;
    size_t firstFloat = 0; ///< into Pass::particleData, 8 floats a particle
    size_t count = 0;
};

/// One camera's part of a frame, as Prepare gathers it for Submit.
struct SceneRenderer::Pass {
    GLint x = 0;
    GLint y = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    bool first = false;
    Color background;
    Matrix4x4 viewProjection;
    Vector3 eye;
    Vector3 right;
    Vector3 up;
    // Colour instances of all runs first, then the outline instances.
    std::vector<InstanceData> instances;
    std::vector<Run> runs;
    // Every outlined opaque instance is fully opaque, so the sky may be drawn after the opaque draws
    // without showing through any outline.
    bool outlinesOpaque = true;
    bool particleBatches = false; ///< any system in view, even one without particles
    std::vector<ParticleDraw> particles;
    std::vector<float> particleData;
};

namespace {

// 36 floats of InstanceData at 4 per slot. Starting from FIRST_INSTANCE they take locations 5 to
// 13, within the 16 that OpenGL ES 3.0 guarantees.
constexpr int INSTANCE_SLOTS = 9; // model matrix (4), tint, mask, pulse, outline, params

namespace ToonVariant {
// Bits that add up to an index into toon_: a transparent fogged draw uses 1 + 4 = 5. Init builds
// the programs under the same numbering, so both must change together.
constexpr unsigned TRANSPARENT = 1;
constexpr unsigned TEXTURED = 2;
constexpr unsigned FOGGED = 4;
} // namespace ToonVariant

namespace OutlineVariant {
// A numbering of its own for outline_: fog is 2 here but 4 in ToonVariant, so an index for one
// array does not fit the other.
constexpr unsigned TRANSPARENT = 1;
constexpr unsigned FOGGED = 2;
} // namespace OutlineVariant

// Each define ends its own line, as Build pastes the text straight into the shader header.
std::string VariantDefines(bool transparent, bool textured, bool fogged) {
    std::string defines;
    defines += transparent ? "#define TRANSPARENT\n" : "";
    defines += textured ? "#define TEXTURED\n" : "";
    defines += fogged ? "#define FOG\n" : "";
    return defines;
}

/// The longest reach of an outline shell past its surface per unit of thickness (see
/// ComputeShellNormals, which caps the shell's length at 1 / 0.4).
constexpr float SHELL_REACH = 2.5f;

void CopyColor(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void SetMatrix(GLint location, const Matrix4x4& m) {
    // GL_FALSE means no transpose: the matrix is already stored column by column, as GL reads it.
    glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}

void SetColor3(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

// The sign of the triple product of the axes, which is the determinant of the upper 3x3 part. A
// scale of (-1, 1, 1) gives -1 and is mirrored; (-1, -1, 1) gives 1 and is not. A flattened axis
// gives 0 and counts as not mirrored.
bool IsMirrored(const Matrix4x4& m) {
    const Vector3 x{m(0, 0), m(1, 0), m(2, 0)};
    const Vector3 y{m(0, 1), m(1, 1), m(2, 1)};
    const Vector3 z{m(0, 2), m(1, 2), m(2, 2)};
    return Vector3::Dot(x, Vector3::Cross(y, z)) < 0;
}

// Null without a renderer or a MeshFilter; MeshCache::Get passes that on as null and CollectRuns
// skips the batch.
std::shared_ptr<const Mesh> SharedMeshOf(const RenderItem& item) {
    const MeshFilter* filter = item.renderer != nullptr ? item.renderer->GetComponent<MeshFilter>() : nullptr;
    return filter != nullptr ? std::shared_ptr<const Mesh>(filter->mesh()) : nullptr;
}

/// Front faces of our meshes wind clockwise on screen (see Mesh); a mirroring transform reverses that.
void SetFrontFace(bool mirrored) {
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

} // namespace

// Decides by the box, not the triangles, so it may say yes for an object that fog misses, which
// costs just the dearer shader. The farthest corner takes the larger distance on each axis: from
// an eye at the origin, a box from (2, 0, 0) to (4, 0, 3) gives (4, 0, 3), a distance of 5. With
// the margin of 0.005 it counts as fogged for any linear start below 5.005. Vertical fog lies
// below its start height, so there the lowest point decides.
bool MayReceiveFog(const Bounds& box, float reach, const Vector3& eye, const ToonAmbiance& ambiance) {
    if (ambiance.fogColor.a == 0) {
        return false;
    }
    const Vector3 lo = box.min() - Vector3{reach, reach, reach};
    const Vector3 hi = box.max() + Vector3{reach, reach, reach};
    const Vector3 far{std::max(std::abs(lo.x - eye.x), std::abs(hi.x - eye.x)),
                      std::max(std::abs(lo.y - eye.y), std::abs(hi.y - eye.y)),
                      std::max(std::abs(lo.z - eye.z), std::abs(hi.z - eye.z))};
    // A margin for the shader's interpolated positions, which may stray past the box by a rounding.
    const float farthest = far.Magnitude();
    const float margin = 1e-3f * std::max(1.0f, farthest);
    return farthest + margin > ambiance.linearFogStart || lo.y - margin < ambiance.verticalFogStart;
}

int FlushIntervalFor(std::string_view glRenderer) {
    // Large enough that a flush's own cost (a scene handed over, its tiles' colour and depth loaded and
    // stored once more) stays small; small enough that the largest stage's 44,000 triangles (outline
    // shells included) go in about four pieces.
    constexpr int LLVMPIPE_TRIANGLES = 10000;
    // 0 turns off the flushing in DrawPass.
    return glRenderer.find("llvmpipe") != std::string_view::npos ? LLVMPIPE_TRIANGLES : 0;
}

SceneRenderer::SceneRenderer() : lightDirection(Vector3{-0.62f, 0.72f, -0.1f}.Normalized()) {}

SceneRenderer::~SceneRenderer() {
    // The context must still be current here.
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleBuffer_);
    glDeleteVertexArrays(1, &skyArray_);
    glDeleteVertexArrays(1, &particleArray_);
}

// Stops at the first program that fails and hands its log to error. The buffers and vertex arrays
// are made after all programs have built.
bool SceneRenderer::Init(std::string& error) {
    using namespace ShaderSource;
    const auto fail = [&](const GlProgram& program) {
        error = program.error();
        return false;
    };
    // The loop index itself is the set of variant bits, so each program lands in the place where
    // DrawRun looks for it.
    for (unsigned variant = 0; variant < std::size(toon_); ++variant) {
        const bool transparent = (variant & ToonVariant::TRANSPARENT) != 0;
        const bool textured = (variant & ToonVariant::TEXTURED) != 0;
        const bool fogged = (variant & ToonVariant::FOGGED) != 0;
        const std::string name = std::string("toon") + (transparent ? " transparent" : " opaque") +
                                 (textured ? " textured" : "") + (fogged ? " fogged" : "");
        if (!toon_[variant].Build(name, VariantDefines(transparent, textured, fogged), TOON_VERTEX,
                                  TOON_FRAGMENT)) {
            return fail(toon_[variant]);
        }
    }
    for (unsigned variant = 0; variant < std::size(outline_); ++variant) {
        const bool transparent = (variant & OutlineVariant::TRANSPARENT) != 0;
        const bool fogged = (variant & OutlineVariant::FOGGED) != 0;
        const std::string name =
            std::string("outline") + (transparent ? " transparent" : "") + (fogged ? " fogged" : "");
        if (!outline_[variant].Build(name, VariantDefines(transparent, false, fogged), OUTLINE_VERTEX,
                                     OUTLINE_FRAGMENT)) {
            return fail(outline_[variant]);
        }
    }
    if (!sky_.Build("sky", "", SKY_VERTEX, SKY_FRAGMENT)) {
        return fail(sky_);
    }
    if (!particles_.Build("particles", "", PARTICLE_VERTEX, PARTICLE_FRAGMENT)) {
        return fail(particles_);
    }
    glGenBuffers(1, &instanceBuffer_);
    // Stays without attributes: the sky draw feeds no vertex data to its shader.
    glGenVertexArrays(1, &skyArray_);

    // Particles: one quad of corners, instanced with centre + size and colour.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleArray_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleBuffer_);
    glBindVertexArray(particleArray_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    // Corner order suits a triangle strip: lower left, lower right, upper left, upper right make a
    // quad from four vertices.
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The attribute pointers below record this buffer's name in the vertex array. DrawParticles
    // can therefore refill the buffer without describing it again, as long as the name stays the
    // same.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // 32 bytes a particle: position and size in the first 16, colour from byte 16.
    // PrepareParticles writes the floats in this order.
    const auto stride = static_cast<GLsizei>(8 * sizeof(float));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // Steps once per particle instead of once per corner.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Draw(RenderModule& module, int width, int height) {
    Prepare(module, width, height);
    Submit();
}

void SceneRenderer::Prepare(RenderModule& module, int width, int height) {
    // Before any lookup: a freed mesh's address may already belong to a new one.
    meshes_.Prune();
    textures_.Prune();
    // Set before the early return below, so that a frame without cameras still reaches Submit and
    // is cleared to black.
    prepared_ = true;
    width_ = width;
    height_ = height;
    // Resets the count and leaves the Pass objects in place, so their vectors keep their memory
    // from frame to frame. Entries beyond passCount_ are leftovers and must not be drawn.
    passCount_ = 0;
    const std::vector<Camera*> cameras = module.CamerasInDrawOrder();
    anyCamera_ = !cameras.empty();
    if (!anyCamera_) {
        return;
    }
    ambiance_ = ResolveToonAmbiance(module);
    for (size_t i = 0; i < cameras.size(); ++i) {
        const Camera& camera = *cameras[i];
        const Rect pixels = camera.pixelRect();
        const auto w = static_cast<GLsizei>(std::lround(pixels.width));
        const auto h = static_cast<GLsizei>(std::lround(pixels.height));
        // A rectangle that rounds to nothing, such as a width of 0.4, takes no pass.
        if (w <= 0 || h <= 0) {
            continue;
        }
        if (passes_.size() == passCount_) {
            passes_.emplace_back();
        }
        // Taken after any growth of passes_, since growing the vector moves its elements and would
        // leave the reference dangling.
        Pass& pass = passes_[passCount_++];
        pass.x = static_cast<GLint>(std::lround(pixels.x));
        pass.y = static_cast<GLint>(std::lround(pixels.y));
        pass.width = w;
        pass.height = h;
        // The first camera paints the whole view; later ones draw over it and only reset depth.
        pass.first = i == 0;
        pass.background = camera.backgroundColor();
        // The view matrix applies first, then the projection.
        pass.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
        pass.eye = camera.transform().position();
        pass.right = camera.transform().right();
        pass.up = camera.transform().up();
        PrepareCamera(module, camera, ambiance_, pass);
    }
}

// Each Prepare is submitted once; a second call finds prepared_ cleared and draws nothing, leaving
// the statistics as they were.
void SceneRenderer::Submit() {
    if (!prepared_) {
        return;
    }
    prepared_ = false;
    stats_ = RenderStats{};
    flushedTriangles_ = 0;
    // glClear obeys the scissor and the write masks, so state left by earlier drawing could
    // otherwise leave parts of the frame uncleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!anyCamera_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    for (size_t i = 0; i < passCount_; ++i) {
        DrawPass(passes_[i], ambiance_);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
}

void SceneRenderer::PrepareCamera(RenderModule& module, const Camera& camera, const ToonAmbiance& ambiance,
                                  Pass& pass) {
    const std::vector<RenderBatch> batches = module.BuildDrawList(camera);
    CollectRuns(module, batches, camera, ambiance, pass);
    PrepareParticles(module, camera, pass);
}

// Order matters: clear, opaque runs, sky, transparent runs, then particles, with the sky moved to
// the front when an outline must blend over it.
void SceneRenderer::DrawPass(const Pass& pass, const ToonAmbiance& ambiance) {
    const bool first = pass.first;
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // The viewport does not limit glClear; without the scissor a camera in a corner would wipe the
    // whole view.
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The sky goes behind the opaque draws where nothing covers it, so the depth test spares shading the
    // sky under the city. Where an outline is not fully opaque it must blend over the sky: then the sky
    // comes first, as it always did.
    bool skyPending = first && ambiance.hasSky;
    const bool skyBehind = pass.outlinesOpaque;
    if (first) {
        const Color& background = pass.background;
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (skyPending && !skyBehind) {
            DrawSky(pass, ambiance, false);
            skyPending = false;
        }
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    if (!pass.runs.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // One upload serves all runs of the pass, outlines included. It replaces the buffer's
        // storage, so draws already issued for an earlier camera keep their own data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.instances.size() * sizeof(InstanceData)),
                     pass.instances.data(), GL_STREAM_DRAW);
        // Uniform values belong to a program, so each variant gets them, once per pass instead of
        // once per run.
        for (const GlProgram& program : toon_) {
            SetSceneUniforms(program, pass, ambiance);
        }
        for (const GlProgram& program : outline_) {
            SetSceneUniforms(program, pass, ambiance);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : pass.runs) {
            // Transparent surfaces blend with what is already there, so the sky must be in place
            // before the first of them.
            if (skyPending && run.transparent) {
                DrawSky(pass, ambiance, true);
                skyPending = false;
            }
            DrawRun(run);
            // With an interval of 10000 and runs of 6000 triangles, the second run reaches 12000
            // and flushes; counting goes on from there. The count carries over from one camera to
            // the next within a Submit.
            if (flushInterval_ > 0 && stats_.triangles - flushedTriangles_ >= flushInterval_) {
                glFlush();
                flushedTriangles_ = stats_.triangles;
            }
        }
        glBindVertexArray(0);
    }
    // Reached when the pass has no transparent run, or no runs at all.
    if (skyPending) {
        DrawSky(pass, ambiance, true);
    }
    DrawParticles(pass);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawSky(const Pass& pass, const ToonAmbiance& ambiance, bool behindScene) {
    sky_.Use();
    SetMatrix(sky_.Uniform("uInverseViewProjection"), pass.viewProjection.Inverse());
    SetColor3(sky_.Uniform("uSkyColor"), ambiance.skyColor);
    SetColor3(sky_.Uniform("uHorizonColor"), ambiance.horizonColor);
    glUniform1f(sky_.Uniform("uHorizonLength"), ambiance.horizonLength);
    glUniform1f(sky_.Uniform("uHorizonShift"), ambiance.horizonShift);
    // At the far plane: behind the scene it passes only where the cleared depth is left.
    if (behindScene) {
        glEnable(GL_DEPTH_TEST);
        // The cleared depth equals the far plane, so GL_LESS would reject the sky everywhere.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The sky must leave no depth behind, whichever order it is drawn in.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    // The sky may be drawn in the middle of the runs, and DrawRun sets which side to cull but
    // counts on culling being enabled.
    glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
}

// Opaque items are held back in groups and turned into runs when the render queue changes, a
// transparent batch arrives or the list ends. Transparent items become runs at once, in list
// order.
void SceneRenderer::CollectRuns(RenderModule& module, const std::vector<RenderBatch>& batches,
                                const Camera& camera, const ToonAmbiance& ambiance, Pass& pass) {
    std::vector<InstanceData>& instances = pass.instances;
    std::vector<Run>& runs = pass.runs;
    instances.clear();
    runs.clear();
    pass.outlinesOpaque = true;
    // The name of the white texture doubles as the sign for "untextured": append compares each
    // instance's texture with it to choose the shader.
    const GLuint white = textures_.Get(nullptr);
    const Vector3 eye = camera.transform().position();
    // Gathered apart so that the colour instances of a run stay next to each other.
    std::vector<InstanceData> outlines;
    struct Pending {
        InstanceData data;
        GLuint texture = 0;
        bool mirrored = false;
        bool outlined = false;
        bool fogged = false;
        float depth = 0;
    };
    // Opaque draws of one render queue gather across materials: the toon shader takes every material
    // value per instance, so only the mesh, the texture and the winding part them. A city gives each
    // breakable its own material; gathered, its few hundred buildings are a few dozen calls.
    struct Group {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        bool mirrored = false;
        bool fogged = false; // any member may be: the group is one call
        std::vector<Pending> members;
    };
    std::vector<Group> groups;
    // Holds positions in groups, not pointers, since groups moves its elements as it grows.
    std::map<std::tuple<const GpuMesh*, GLuint, bool>, size_t> groupOf;
    std::optional<int> groupQueue;

    const auto append = [&](const GpuMesh* mesh, const Pending& p, bool transparent, bool fogged) {
        // Transparent instances stay single, back to front, each with its own depth, outline and colour.
        const bool extend = !transparent && !runs.empty() && runs.back().mesh == mesh &&
                            runs.back().texture == p.texture && runs.back().mirrored == p.mirrored &&
                            runs.back().fogged == fogged && !runs.back().transparent &&
                            runs.back().first + runs.back().count == instances.size();
        // A new run starts both its ranges at the current ends of the two lists. Only the last run
        // is ever extended, so each range stays unbroken.
        if (!extend) {
            Run run;
            run.mesh = mesh;
            run.texture = p.texture;
            run.transparent = transparent;
            run.mirrored = p.mirrored;
            run.textured = p.texture != white;
            run.fogged = fogged;
            run.first = instances.size();
            run.outlineFirst = outlines.size();
            runs.push_back(run);
        }
        instances.push_back(p.data);
        ++runs.back().count;
        if (p.outlined) {
            // The outline gets the same full instance data, so both programs can share one
            // attribute layout.
            outlines.push_back(p.data);
            ++runs.back().outlineCount;
        }
    };
    const auto flushGroups = [&] {
        // Nearest first, so that the depth test turns away the hidden fragments before they are shaded.
        for (Group& group : groups) {
            std::stable_sort(group.members.begin(), group.members.end(),
                             [](const Pending& a, const Pending& b) { return a.depth < b.depth; });
        }
        // Groups go by their nearest member. Depths {9, 2} and {5, 3} sort to {2, 9} and {3, 5}
        // and draw as 2, 9, 3, 5: not strictly near to far, but the depth test settles the rest.
        // No group is empty, so front() is valid.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            return a.members.front().depth < b.members.front().depth;
        });
        for (const Group& group : groups) {
            for (const Pending& p : group.members) {
                append(group.mesh, p, false, group.fogged);
            }
        }
        // The map's positions point into groups, so both are emptied together.
        groups.clear();
        groupOf.clear();
        groupQueue.reset();
    };

    for (const RenderBatch& batch : batches) {
        if (batch.items.empty() || batch.material == nullptr) {
            continue;
        }
        // The first item's mesh stands for the whole batch, so a batch must not mix meshes.
        const GpuMesh* mesh = meshes_.Get(SharedMeshOf(batch.items.front()));
        if (mesh == nullptr) {
            continue;
        }
        // Writes out what is held so far, so that gathering never carries a draw past a
        // transparent batch or into another queue: batches with queues 1, 1, 2 gather the first
        // two and flush at the third.
        if (batch.transparent || (groupQueue && *groupQueue != batch.renderQueue)) {
            flushGroups();
        }
        for (const RenderItem& item : batch.items) {
            const ToonInstanceValues values = ResolveToonValues(module, *item.material, item.propertyBlock);
            // The float arrays in data start out uninitialised, so the lines below must fill all
            // 36, the unused one too.
            Pending p;
            std::copy(std::begin(item.localToWorld.m), std::end(item.localToWorld.m), p.data.model);
            CopyColor(p.data.tint, values.tint);
            CopyColor(p.data.mask, values.maskColor);
            CopyColor(p.data.pulse, values.pulseColor);
            p.data.pulse[3] = values.pulse * values.pulseColor.a;
            CopyColor(p.data.outline, values.outlineColor);
            p.data.outline[3] = values.outlineAlpha * values.outlineColor.a;
            p.data.params[0] = values.exposure;
            p.data.params[1] = values.alpha;
            p.data.params[2] = values.outlineThickness;
            p.data.params[3] = 0;
            p.texture = textures_.Get(values.texture);
            p.mirrored = IsMirrored(item.localToWorld);
            // Without thickness or alpha the shell would not show, so no outline instance is made.
            p.outlined = values.outlineThickness > 0 && p.data.outline[3] > 0;
            p.depth = item.depth;
            // The outline may be fogged where the object itself is not: a thickness of 0.1 widens
            // the box by 0.25 on each side.
            const float reach = p.outlined ? values.outlineThickness * SHELL_REACH : 0.0f;
            p.fogged = MayReceiveFog(item.renderer->bounds(), reach, eye, ambiance);
            if (batch.transparent) {
                append(mesh, p, true, p.fogged);
                continue;
            }
            // A single outline with an alpha below 1 moves the sky to the front for the whole
            // pass. Transparent items need no check, as the sky is drawn before them either way.
            pass.outlinesOpaque = pass.outlinesOpaque && (!p.outlined || p.data.outline[3] >= 1);
            const auto key = std::make_tuple(mesh, p.texture, p.mirrored);
            // For a new key the stored position is the one the group pushed next will take; for a
            // known key the map stays unchanged.
            auto [found, fresh] = groupOf.try_emplace(key, groups.size());
            if (fresh) {
                groups.push_back(Group{.mesh = mesh,
                                       .texture = p.texture,
                                       .mirrored = p.mirrored,
                                       .fogged = false,
                                       .members = {}});
            }
            groups[found->second].fogged = groups[found->second].fogged || p.fogged;
            groups[found->second].members.push_back(p);
            groupQueue = batch.renderQueue;
        }
    }
    // The last groups have no following batch to write them out.
    flushGroups();
    // Outline instances follow the colour instances in the one buffer.
    const size_t outlineBase = instances.size();
    instances.insert(instances.end(), outlines.begin(), outlines.end());
    for (Run& run : runs) {
        // With 10 colour instances, an outlineFirst of 1 becomes 11.
        run.outlineFirst += outlineBase;
    }
}

void SceneRenderer::SetSceneUniforms(const GlProgram& program, const Pass& pass,
                                     const ToonAmbiance& ambiance) {
    const Vector3& eye = pass.eye;
    // glUniform calls act on the program in use, so this comes first.
    program.Use();
    SetMatrix(program.Uniform("uViewProjection"), pass.viewProjection);
    glUniform3f(program.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform3f(program.Uniform("uLightDirection"), lightDirection.x, lightDirection.y, lightDirection.z);
    SetColor3(program.Uniform("uShadowColor"), ambiance.shadowColor);
    SetColor3(program.Uniform("uSkyColor"), ambiance.skyColor);
    SetColor3(program.Uniform("uHorizonColor"), ambiance.horizonColor);
    glUniform1f(program.Uniform("uSkyLight"), ambiance.hasSky ? 0.12f : 0.0f);
    const Color& fog = ambiance.fogColor;
    glUniform4f(program.Uniform("uFogColor"), fog.r, fog.g, fog.b, fog.a);
    glUniform3f(program.Uniform("uLinearFog"), ambiance.linearFogStart, ambiance.linearFogDepth,
                ambiance.linearFogBlend);
    glUniform3f(program.Uniform("uVerticalFog"), ambiance.verticalFogStart, ambiance.verticalFogDepth,
                ambiance.verticalFogBlend);
    // Texture unit 0, the one DrawPass makes active before the runs bind their textures.
    glUniform1i(program.Uniform("uTexture"), 0);
}

// OpenGL ES 3.0 has no draw call with a first instance, so the attribute pointers are moved
// instead. For firstInstance 10 the base is 1440 bytes, and the tint, slot 4, is read from 1504.
// The pointers go into the bound vertex array, so the mesh's must be bound already.
void SceneRenderer::BindInstances(size_t firstInstance) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const size_t base = firstInstance * sizeof(InstanceData);
    for (int slot = 0; slot < INSTANCE_SLOTS; ++slot) {
        const GLuint location = MeshAttribute::FIRST_INSTANCE + static_cast<GLuint>(slot);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(base + static_cast<size_t>(slot) * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }
}

void SceneRenderer::DrawRun(const Run& run) {
    glBindVertexArray(run.mesh->vertexArray);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    // Triangles, vertices and calls count what GL is asked to draw: a transparent run counts its
    // mesh twice, plus its outlines. Instances are counted once per run, outside this helper.
    const auto draw = [&](size_t first, size_t count) {
        BindInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, run.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats_.drawCalls;
        stats_.triangles += run.mesh->indexCount / 3 * static_cast<int>(count);
        stats_.vertices += run.mesh->vertexCount * static_cast<int>(count);
    };
    stats_.instances += static_cast<int>(run.count);
    // A textured, fogged, transparent run takes toon program 2 + 4 + 1 = 7 and outline program 2 +
    // 1 = 3.
    const unsigned shading =
        (run.textured ? ToonVariant::TEXTURED : 0u) | (run.fogged ? ToonVariant::FOGGED : 0u);
    const GlProgram& colour = toon_[shading | (run.transparent ? ToonVariant::TRANSPARENT : 0u)];
    const GlProgram& outline = outline_[(run.fogged ? OutlineVariant::FOGGED : 0u) |
                                        (run.transparent ? OutlineVariant::TRANSPARENT : 0u)];

    if (!run.transparent) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glCullFace(GL_BACK);
        SetFrontFace(run.mirrored);
        colour.Use();
        draw(run.first, run.count);
        if (run.outlineCount > 0) {
            // The shell's back faces show only where they stick out past the object.
            glEnable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: a source alpha of
            // 0.25 over 1 gives 0.25 + 0.75 = 1, where the colour factors would give 0.8125.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glCullFace(GL_FRONT);
            outline.Use();
            draw(run.outlineFirst, run.outlineCount);
            glDisable(GL_BLEND);
        }
        return;
    }

    // A fading object: its own depth first, so that only its nearest surface blends (no inner faces
    // showing through) and the outline shell behind it stays hidden.
    SetFrontFace(run.mirrored);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Writes depth alone. Colour writes must come back on before the blended draws, or nothing of
    // the object would appear.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    colour.Use();
    draw(run.first, run.count);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The nearest depth is already stored; the blended draws test against it without changing it.
    glDepthMask(GL_FALSE);
    if (run.outlineCount > 0) {
        glCullFace(GL_FRONT);
        outline.Use();
        draw(run.outlineFirst, run.outlineCount);
        glCullFace(GL_BACK);
    }
    // Repeats the first draw with the same program, so its nearest surface arrives at equal depth
    // and passes GL_LEQUAL; under GL_LESS it would vanish.
    colour.Use();
    draw(run.first, run.count);
    // Later draws and the next depth clear need depth writes back on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::PrepareParticles(RenderModule& module, const Camera& camera, Pass& pass) {
    pass.particles.clear();
    pass.particleData.clear();
    const std::vector<ParticleBatch> batches = module.BuildParticleList(camera);
    pass.particleBatches = !batches.empty();
    const Vector3 eye = pass.eye;
    const int textureId = ShaderPropertyId(ToonProperties::TEXTURE);
    std::vector<size_t> order;
    for (const ParticleBatch& batch : batches) {
        const std::vector<ParticleView>& views = batch.particles;
        if (views.empty()) {
            continue;
        }
        // Farthest first inside a system too, so overlapping particles blend in order.
        order.resize(views.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::vector<float> distance(views.size());
        for (size_t i = 0; i < views.size(); ++i) {
            // Squared distances sort in the same order and spare the square roots.
            distance[i] = (views[i].position - eye).SqrMagnitude();
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
        ParticleDraw draw;
        // An offset in floats instead of a pointer, since particleData may move as it grows. After
        // 100 earlier particles it is 800.
        draw.firstFloat = pass.particleData.size();
        draw.count = views.size();
        for (size_t i : order) {
            const ParticleView& v = views[i];
            pass.particleData.insert(pass.particleData.end(),
                                     {v.position.x, v.position.y, v.position.z, v.size, v.color.r, v.color.g,
                                      v.color.b, v.color.a});
        }
        if (batch.material != nullptr) {
            const ToonInstanceValues values = ResolveToonValues(module, *batch.material, nullptr);
            draw.tint = values.tint;
            // Asks whether the material itself has a texture; the lookup below yields a usable
            // texture name even for null.
            draw.textured = batch.material->GetTexture(textureId) != nullptr;
            draw.texture = textures_.Get(values.texture);
        } else {
            draw.texture = textures_.Get(nullptr);
        }
        pass.particles.push_back(draw);
    }
}

void SceneRenderer::DrawParticles(const Pass& pass) {
    if (!pass.particleBatches) {
        return;
    }
    particles_.Use();
    SetMatrix(particles_.Uniform("uViewProjection"), pass.viewProjection);
    glUniform3f(particles_.Uniform("uCameraRight"), pass.right.x, pass.right.y, pass.right.z);
    glUniform3f(particles_.Uniform("uCameraUp"), pass.up.x, pass.up.y, pass.up.z);
    glUniform1i(particles_.Uniform("uTexture"), 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are hidden by nearer objects but store no depth, so overlapping ones blend instead
    // of cutting each other off.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(particleArray_);
    for (const ParticleDraw& draw : pass.particles) {
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        glUniform4f(particles_.Uniform("uTint"), draw.tint.r, draw.tint.g, draw.tint.b, draw.tint.a);
        glUniform1i(particles_.Uniform("uTextured"), draw.textured ? 1 : 0);
        // A vertex array does not bring back the GL_ARRAY_BUFFER binding, so the buffer to fill is
        // bound explicitly. Each system overwrites the last one's data, which GL keeps for the
        // draw already issued.
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.count * 8 * sizeof(float)),
                     pass.particleData.data() + draw.firstFloat, GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(draw.count));
        ++stats_.drawCalls;
        stats_.particles += static_cast<int>(draw.count);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace engine
