#pragma once

#include "engine/backend/sdl/FontAtlas.h"
#include "engine/backend/sdl/GlProgram.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UiDrawList.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

class TextureCache;

/// Draws the interface draw list in screen space over the scene, in list order (which is the sort
/// order): images as their sprite (looked up in the SpriteCatalog) or, without one, as a rounded
/// rectangle of their colour, cut to their fill; texts through a baked font atlas with their colour
/// runs and inline sprites; masks as scissor rectangles. Needs a current GL context throughout.
class UiRenderer {
public:
    UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    ~UiRenderer();

    /// Compiles the shader and bakes the font; false with the reason in `error` when GL fails. A font
    /// that cannot be loaded is logged and texts are left out, the rest draws.
    bool Init(const std::string& fontPath, std::string& error);
    /// Prepare then Submit.
    void Draw(const std::vector<UiDrawItem>& items, int width, int height, TextureCache& textures);
    /// Lays out the quads of `items` for a framebuffer of width x height pixels (the screen's size);
    /// uploads only textures not seen before.
    void Prepare(const std::vector<UiDrawItem>& items, int width, int height, TextureCache& textures);
    /// Draws what the last Prepare laid out into the current framebuffer; once per Prepare.
    void Submit();
    const FontAtlas& font() const { return font_; }
    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex;
    struct Command;
    struct QuadShape {
        int mode = 0; // 0 rounded rectangle, 1 sprite, 2 glyph
        float radius = 0;
        float fill[4] = {0, 0, 0, 0};
    };

    void AddImage(const UiDrawItem& item, float uiScale, int width, int height, TextureCache& textures);
    void AddText(const UiDrawItem& item, TextureCache& textures);
    void AddQuad(const Rect& rect, float u0, float v0, float u1, float v1, const Color& color,
                 const QuadShape& shape, GLuint texture, const UiDrawItem& item);

    // By kind of quad (mode) and radial wedge: index mode * 2 + wedge.
    GlProgram programs_[6];
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint fontTexture_ = 0;
    GLuint whiteTexture_ = 0;
    FontAtlas font_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    std::set<std::string> warnedSprites_;
    int width_ = 0;
    int height_ = 0;
    bool prepared_ = false;
    int drawCalls_ = 0;
};

} // namespace engine
