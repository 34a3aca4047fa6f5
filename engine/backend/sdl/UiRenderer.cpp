/*
 * Draws the interface by turning its items into one stream of textured quads and sending them to
 * OpenGL in as few draw calls as their order allows. Init builds the shader variants, buffers and
 * font texture and has to succeed first. Prepare then fills the CPU-side vertices, indices and
 * commands, and Submit uploads and draws them once. Items are painted in list order without a
 * depth test, so only neighbouring quads can share a command. Everything that touches OpenGL, the
 * destructor included, needs the context to be current.
 */
#include "engine/backend/sdl/UiRenderer.h"

#include "engine/backend/sdl/GpuResources.h"
#include "engine/backend/sdl/ShaderSource.h"
#include "engine/backend/sdl/TextLayout.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/SpriteCatalog.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace engine {

// 18 tightly packed floats, 72 bytes. Init describes this layout to OpenGL, so a changed member
// needs a matching change in its table. `local` is the corner's offset from the quad's centre in
// pixels; shape, fill and colour are equal on all four corners and so stay constant across the
// quad.
struct UiRenderer::Vertex {
    float position[2];
    float uv[2];
    float color[4];
    float local[2];
    float shape[4]; ///< half width, half height, corner radius, mode
    float fill[4];  ///< radial wedge: centre (0..1), start angle, signed sweep
};

/// Consecutive quads drawn with one texture, one clip and one shader variant.
struct UiRenderer::Command {
    // A borrowed texture name: the texture has to live until Submit has drawn the command.
    GLuint texture = 0;
    int variant = 0; ///< mode * 2 + (1 with a radial wedge)
    bool clipped = false;
    Rect clip;
    // Counted in indices, not bytes; Submit converts it.
    size_t firstIndex = 0;
    size_t indexCount = 0;
};

namespace {

// The modes count up from 0 because a variant is built from them: AddQuad packs mode and wedge
// into one number and Init unpacks it to choose the defines.
constexpr int MODE_SHAPE = 0;
constexpr int MODE_SPRITE = 1;
constexpr int MODE_GLYPH = 2;
/// Corner radius of plain rectangles at the 540 x 960 design size.
constexpr float CORNER_RADIUS = 10.0f;

/// The wedge of a radial fill, as the shader takes it; false when the image shows whole.
bool RadialWedge(const UiDrawItem& item, float out[4]) {
    // `out` is left untouched on every path that returns false, so the caller's zeros keep meaning
    // "no wedge".
    if (item.imageType != Image::Type::Filled || item.fillAmount >= 1.0f) {
        return false;
    }
    // Lowest angle (degrees) of the quarter or half turn inside the rectangle from each origin corner or
    // edge: lower-left / bottom, upper-left / left, upper-right / top, lower-right / right.
    constexpr float LOW[4] = {0, 270, 180, 90};
    // The origin indexes the four-entry tables below, so stray values are pulled into range.
    const int origin = std::clamp(item.fillOrigin, 0, 3);
    // Angles grow counter-clockwise from the right, with y up, so a clockwise fill sweeps
    // negatively.
    const float direction = item.fillClockwise ? -1.0f : 1.0f;
    float total = 0;
    float start = 0;
    Vector2 centre;
    switch (item.fillMethod) {
    case Image::FillMethod::Radial90: {
        constexpr Vector2 CORNERS[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = CORNERS[origin];
        total = 90;
        // A clockwise fill begins at the upper end of the turn and sweeps back. From the
        // lower-left corner at fill amount 0.5 it starts at 90 degrees and sweeps -45, which shows
        // the half of the quarter next to the left edge.
        start = item.fillClockwise ? LOW[origin] + 90 : LOW[origin];
        break;
    }
    case Image::FillMethod::Radial180: {
        constexpr Vector2 EDGES[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = EDGES[origin];
        total = 180;
        start = item.fillClockwise ? LOW[origin] + 180 : LOW[origin];
        break;
    }
    case Image::FillMethod::Radial360: {
        constexpr float DIRECTIONS[4] = {270, 0, 90, 180}; // down, right, up, left
        centre = {0.5f, 0.5f};
        total = 360;
        // The full turn starts at the origin's direction whichever way it goes; only the sign of
        // the sweep differs.
        start = DIRECTIONS[origin];
        break;
    }
    default:
        return false; // linear fills arrive cut to the shown part
    }
    out[0] = centre.x;
    out[1] = centre.y;
    out[2] = start * Mathf::Deg2Rad;
    // AddQuad reads a sweep of 0 as "no wedge", which would show an empty fill as the whole image.
    // The lower bound keeps a tiny sweep instead, 0.036 degrees for a full turn.
    out[3] = direction * std::max(item.fillAmount, 1e-4f) * total * Mathf::Deg2Rad;
    return true;
}

} // namespace

// Defined here because Vertex and Command, which the member containers hold, are complete types
// only in this file.
UiRenderer::UiRenderer() = default;

// OpenGL ignores the name 0 in these calls, so a handle that was never generated must be 0 by now.
UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteTextures(1, &fontTexture_);
    glDeleteTextures(1, &whiteTexture_);
}

// Returns false, with `error` filled, only when a shader variant fails to build. A font that
// cannot be loaded is logged and still counts as success, since images can be drawn without it.
bool UiRenderer::Init(const std::string& fontPath, std::string& error) {
    for (int variant = 0; variant < static_cast<int>(std::size(programs_)); ++variant) {
        // Inverse of the packing in AddQuad: variant 5 is mode 2 with the wedge bit, so it gets
        // both GLYPH and WEDGE.
        const int mode = variant / 2;
        std::string defines = mode == MODE_GLYPH    ? "#define GLYPH\n"
                              : mode == MODE_SPRITE ? "#define SPRITE\n"
                                                    : "";
        defines += (variant & 1) != 0 ? "#define WEDGE\n" : "";
        if (!programs_[variant].Build("interface", defines, ShaderSource::UI_VERTEX,
                                      ShaderSource::UI_FRAGMENT)) {
            error = programs_[variant].error();
            return false;
        }
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array remembers this binding, which is why it must be bound first and why Submit
    // never binds the index buffer itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    const std::pair<GLint, size_t> layout[] = {{2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)},
                                               {4, offsetof(Vertex, color)},    {2, offsetof(Vertex, local)},
                                               {4, offsetof(Vertex, shape)},    {4, offsetof(Vertex, fill)}};
    // The position in the table is the attribute slot, and the first number is how many floats it
    // holds.
    for (GLuint slot = 0; slot < std::size(layout); ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, layout[slot].first, GL_FLOAT, GL_FALSE, stride, at(layout[slot].second));
    }
    // Unbound so that later index buffer bindings elsewhere do not change this vertex array.
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!font_.Load(fontPath)) {
        Log::Error("Interface font unavailable, texts are not drawn: {}", font_.error());
        return true;
    }
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Font rows are one byte per pixel and packed. With the default alignment of 4, a width of 510
    // would be read as 512 bytes per row and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void UiRenderer::Draw(const std::vector<UiDrawItem>& items, int width, int height, TextureCache& textures) {
    Prepare(items, width, height, textures);
    Submit();
}

// Rebuilds the whole batch; whatever an earlier call prepared and did not submit is dropped. The
// size is kept because Submit needs the same one for the viewport and the screen uniform.
void UiRenderer::Prepare(const std::vector<UiDrawItem>& items, int width, int height,
                         TextureCache& textures) {
    prepared_ = true;
    width_ = width;
    height_ = height;
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    // The tighter axis decides: 1080 x 2400 gives min(2, 2.5) = 2.
    const float uiScale = std::min(static_cast<float>(width) / 540.0f, static_cast<float>(height) / 960.0f);
    for (const UiDrawItem& item : items) {
        if (item.kind == UiDrawItem::Kind::Image) {
            AddImage(item, uiScale, width, height, textures);
        } else {
            AddText(item, textures);
        }
    }
}

void UiRenderer::Submit() {
    // Reset before the early exits, so the count is 0 when nothing is drawn.
    drawCalls_ = 0;
    if (!prepared_) {
        return;
    }
    // Each prepared batch is drawn once; a second Submit without a new Prepare does nothing.
    prepared_ = false;
    if (commands_.empty()) {
        return;
    }
    const int width = width_;
    const int height = height_;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target keeps its coverage: alpha 0.5 over an opaque
    // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const GlProgram& program : programs_) {
        // Uniforms belong to the program in use, so every variant has to be made current and given
        // its own copy.
        program.Use();
        glUniform2f(program.Uniform("uScreenSize"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(program.Uniform("uTexture"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Goes to the index buffer recorded in the vertex array, which therefore has to be bound
    // already.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    for (const Command& command : commands_) {
        if (command.clipped) {
            // The clip grows outwards to whole pixels so that partly covered ones are kept: 10.4
            // to 20.2 becomes x = 10 and width 21 - 10 = 11. Both sides count y upwards, so no
            // flip is needed.
            const auto x = static_cast<GLint>(std::floor(command.clip.x));
            const auto y = static_cast<GLint>(std::floor(command.clip.y));
            const auto w = static_cast<GLsizei>(std::ceil(command.clip.xMax())) - x;
            const auto h = static_cast<GLsizei>(std::ceil(command.clip.yMax())) - y;
            glEnable(GL_SCISSOR_TEST);
            // A negative size is an OpenGL error; an inverted clip becomes empty instead.
            glScissor(x, y, std::max(w, 0), std::max(h, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        programs_[command.variant].Use();
        glBindTexture(GL_TEXTURE_2D, command.texture);
        // The offset is in bytes: first index 12 starts at byte 48.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(command.firstIndex * sizeof(uint32_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // A scissor left on would also cut later clears and draws, and a depth mask left off would
    // stop depth clears. Depth test and culling stay disabled, so a pass that needs them has to
    // enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void UiRenderer::AddImage(const UiDrawItem& item, float uiScale, int width, int height,
                          TextureCache& textures) {
    QuadShape shape;
    RadialWedge(item, shape.fill); // leaves the fill zero (no wedge) for whole and linear fills
    std::shared_ptr<const Texture2D> sprite;
    if (!item.sprite.empty()) {
        // There may be no current catalogue; the item then falls through to the plain rectangle,
        // as it does for an unknown name.
        const SpriteCatalog* catalog = SpriteCatalog::TryCurrent();
        sprite = catalog != nullptr ? catalog->Find(item.sprite) : nullptr;
        // `insert` reports true only for a new name, so a missing sprite is logged once and not on
        // every frame.
        if (sprite == nullptr && warnedSprites_.insert(item.sprite).second) {
            Log::Warning("Interface sprite '{}' is not in the sprite catalogue; drawn as a plain rectangle",
                         item.sprite);
        }
    }
    const Rect& r = item.rect;
    if (sprite != nullptr) {
        shape.mode = MODE_SPRITE;
        const Rect& uv = item.uvRect;
        AddQuad(r, uv.x, uv.y, uv.xMax(), uv.yMax(), item.color, shape, textures.Get(sprite), item);
        return;
    }
    // A plain rectangle covering the whole screen is a backdrop: rounding would show in the screen's
    // corners.
    const bool backdrop = r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= static_cast<float>(width) - 0.5f &&
                          r.yMax() >= static_cast<float>(height) - 0.5f;
    shape.mode = MODE_SHAPE;
    // The second bound keeps small boxes from turning into pills: at scale 2 a 200 x 40 rectangle
    // gets min(20, 12) = 12.
    shape.radius = backdrop ? 0.0f : std::min(CORNER_RADIUS * uiScale, 0.3f * std::min(r.width, r.height));
    AddQuad(r, 0, 0, 1, 1, item.color, shape, 0, item);
}

// Glyph and icon quads keep the order of the layout, so an icon inside a text splits its glyphs
// into separate commands.
void UiRenderer::AddText(const UiDrawItem& item, TextureCache& textures) {
    if (!font_.loaded()) {
        return;
    }
    const TextLayout layout = LayoutText(font_, item);
    const SpriteCatalog* catalog = SpriteCatalog::TryCurrent();
    for (const TextQuad& quad : layout.quads) {
        QuadShape shape;
        if (!quad.isSprite) {
            shape.mode = MODE_GLYPH;
            // The atlas rows run top down: the quad's top edge takes v0.
            AddQuad(quad.rect, quad.u0, quad.v1, quad.u1, quad.v0, quad.color, shape, fontTexture_, item);
            continue;
        }
        const auto sprite = catalog != nullptr ? catalog->FindInline(quad.spriteIndex) : nullptr;
        if (sprite != nullptr) {
            shape.mode = MODE_SPRITE;
            AddQuad(quad.rect, 0, 0, 1, 1, quad.color, shape, textures.Get(sprite), item);
            continue;
        }
        // The '#' prefix keeps inline indices apart from sprite names in the shared set of
        // warnings.
        if (warnedSprites_.insert(fmt::format("#{}", quad.spriteIndex)).second) {
            Log::Warning("Inline sprite {} has no image in the sprite catalogue; drawn as a dot",
                         quad.spriteIndex);
        }
        shape.mode = MODE_SHAPE;
        // Icon quads are square, so half the width as corner radius makes a disc.
        shape.radius = quad.rect.width * 0.5f;
        AddQuad(quad.rect, 0, 0, 1, 1, quad.color, shape, 0, item);
    }
}

// Appends four vertices and six indices, opening a new command when texture, variant or clip
// differs from the last one. Only that last command is looked at, since joining an earlier one
// would change the painting order.
void UiRenderer::AddQuad(const Rect& rect, float u0, float v0, float u1, float v1, const Color& color,
                         const QuadShape& shape, GLuint texture, const UiDrawItem& item) {
    // Plain shapes read no texture, so they join whatever batch is open.
    if (shape.mode == MODE_SHAPE) {
        // The variant still has to match: a plain shape after glyphs goes from variant 4 to 0 and
        // opens its own command, which merely carries the font texture along.
        texture = !commands_.empty() ? commands_.back().texture : whiteTexture_;
    }
    if (texture == 0) {
        texture = whiteTexture_;
    }
    // A sprite with a wedge is 1 * 2 + 1 = 3, the index of its program in `programs_`.
    const int variant = shape.mode * 2 + (shape.fill[3] != 0 ? 1 : 0);
    // The rectangles are compared only when clipping is on; an unclipped item's `clipRect` does
    // not matter.
    const bool sameClip = !commands_.empty() && commands_.back().clipped == item.clipped &&
                          (!item.clipped || commands_.back().clip == item.clipRect);
    if (commands_.empty() || commands_.back().texture != texture || commands_.back().variant != variant ||
        !sameClip) {
        Command command;
        command.texture = texture;
        command.variant = variant;
        command.clipped = item.clipped;
        command.clip = item.clipRect;
        command.firstIndex = indices_.size();
        commands_.push_back(command);
    }
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    // Taken before the vertices are added, so it is the index of this quad's first corner.
    const auto base = static_cast<uint32_t>(vertices_.size());
    const float xs[2] = {rect.x, rect.xMax()};
    const float ys[2] = {rect.y, rect.yMax()};
    const float us[2] = {u0, u1};
    const float vs[2] = {v0, v1};
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 picks right over left and bit 1 top over bottom, so the corners run lower-left,
        // lower-right, upper-left, upper-right.
        const int ix = corner & 1;
        const int iy = corner >> 1;
        Vertex v{};
        v.position[0] = xs[ix];
        v.position[1] = ys[iy];
        v.uv[0] = us[ix];
        v.uv[1] = vs[iy];
        v.color[0] = color.r;
        v.color[1] = color.g;
        v.color[2] = color.b;
        v.color[3] = color.a;
        v.local[0] = ix == 0 ? -hw : hw;
        v.local[1] = iy == 0 ? -hh : hh;
        v.shape[0] = hw;
        v.shape[1] = hh;
        v.shape[2] = shape.radius;
        v.shape[3] = static_cast<float>(shape.mode);
        std::copy(std::begin(shape.fill), std::end(shape.fill), v.fill);
        vertices_.push_back(v);
    }
    // Two triangles sharing the diagonal between corners 1 and 2; a second quad, with base 4, adds
    // 4, 5, 6 and 5, 7, 6.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    commands_.back().indexCount += 6;
}

} // namespace engine
