/*
 * Builds one scene that puts materials, outlines, instancing, particles, interface elements and
 * sound side by side. Its meshes, sprites and the button's sound are generated in code.
 * ShowcaseSceneBuilder returns a recipe; when the scene is built, BuildWorld sets the shader
 * globals, the camera and the objects, then BuildInterface registers the sprites and lays out the
 * canvas that names them. Small components keep it moving: Spinner and Ticker advance by the
 * frame's deltaTime, the others compute their state afresh from Time::time().
 */
#include "app/ShowcaseScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace app {

using namespace engine;

namespace {

// --- Animation components ---

/// Turns its object about the world's up axis.
class Spinner : public Component {
public:
    explicit Spinner(float degreesPerSecond) : speed_(degreesPerSecond) {}

protected:
    void Update() override {
        // The step is multiplied on the left, which turns about the world's axis even when the
        // object is tilted. On the right it would turn about the object's own axis.
        transform().SetRotation(Quaternion::AngleAxis(speed_ * Time::deltaTime(), Vector3::Up()) *
                                transform().rotation());
    }

private:
    float speed_;
};

/// Fades its renderer's own material in a four-second cycle: opaque, fading out, held at a quarter,
/// fading back. Below full opacity the material takes the transparent variant, as the game's fades do.
class CrateFader : public Component {
public:
    // Update splits the cycle at 1, 2 and 3 seconds with fixed numbers, so a different period
    // needs those limits changed as well.
    static constexpr float PERIOD = 4.0f;
    static constexpr float LOWEST = 0.25f;

protected:
    // Fetched once and kept, because Update changes this same material every frame.
    void Start() override { material_ = GetComponent<MeshRenderer>()->material(); }

    void Update() override {
        // At 5.5 s the phase is 1.5, halfway through the fade-out: the smooth step gives 0.5 and
        // alpha becomes 0.625, midway between 1 and 0.25.
        const float phase = std::fmod(Time::time(), PERIOD);
        float alpha = 1.0f;
        if (phase >= 1.0f && phase < 2.0f) {
            alpha = Mathf::Lerp(1.0f, LOWEST, Mathf::SmoothStep(0.0f, 1.0f, phase - 1.0f));
        } else if (phase >= 2.0f && phase < 3.0f) {
            alpha = LOWEST;
        } else if (phase >= 3.0f) {
            alpha = Mathf::Lerp(LOWEST, 1.0f, Mathf::SmoothStep(0.0f, 1.0f, phase - 3.0f));
        }
        const bool transparent = alpha < 1.0f;
        // The shader is swapped only when the fade enters or leaves full opacity, about twice a
        // cycle, not every frame.
        if (transparent != material_->isTransparent()) {
            material_->SetShader(Shader::Find(transparent ? Shader::TOON_TRANSPARENT : Shader::TOON_OPAQUE));
            material_->SetRenderQueue(-1);
        }
        // Written after a possible swap, so the variant now in use gets this frame's alpha.
        material_->SetFloat("_alpha", alpha);
    }

private:
    std::shared_ptr<Material> material_;
};

/// Flashes its renderer through the pulse values of its property block, like a hit flash.
class GemPulser : public Component {
protected:
    void Update() override {
        // A sine moved into the range 0 to 1, with one full wave every 1.4 seconds.
        const float wave = 0.5f + 0.5f * std::sin(Time::time() * Mathf::PI * 2.0f / 1.4f);
        // Cubing narrows the peak, so the gem stays dim for longer and flashes briefly: a wave of
        // 0.5 gives only about 0.11, a wave of 1 gives 0.85.
        block_.SetFloat("_pulse", 0.85f * wave * wave * wave);
        block_.SetColor("_pulseColor", Color{1.0f, 0.97f, 0.75f, 1.0f});
        // BuildWorld does not call SetOutline for the gem; its outline comes from here and travels
        // in the same block as the pulse.
        block_.SetFloat("_outlineThickness", 0.04f);
        block_.SetColor("_outlineColor", Color{0.05f, 0.12f, 0.25f, 1.0f});
        GetComponent<MeshRenderer>()->SetPropertyBlock(block_);
    }

private:
    MaterialPropertyBlock block_;
};

/// Runs a filled image from a fifth to full and again.
class BarFiller : public Component {
protected:
    void Update() override {
        // The fraction of a five-second cycle. At 2.5 s it is 0.5 and the bar stands at 0.6; at 5
        // s it drops straight back to 0.2.
        const float phase = std::fmod(Time::time() / 5.0f, 1.0f);
        GetComponent<Image>()->SetFillAmount(0.2f + 0.8f * phase);
    }
};

/// Turns a radial fill round once every three seconds.
class RadialTimer : public Component {
protected:
    // At 0.75 s the fraction is 0.25, a quarter of the dial. The fill starts again from empty at
    // every third second.
    void Update() override { GetComponent<Image>()->SetFillAmount(std::fmod(Time::time() / 3.0f, 1.0f)); }
};

/// Slides its rectangle leftwards through its masked parent and starts over once it has passed.
class Ticker : public Component {
public:
    Ticker(float width, float speed) : width_(width), speed_(speed) {}

protected:
    void Update() override {
        RectTransform* rect = GetComponent<RectTransform>();
        Vector2 position = rect->anchoredPosition();
        position.x -= speed_ * Time::deltaTime();
        if (position.x < -width_) {
            // Adding twice the width, instead of assigning a start position, keeps the overshoot
            // and so an even pace: with a width of 860, -861 becomes 859.
            position.x += 2 * width_;
        }
        rect->SetAnchoredPosition(position);
    }

private:
    float width_;
    float speed_;
};

/// Breathes a canvas group's opacity in and out.
class HintBreather : public Component {
protected:
    void Update() override {
        // The inner term runs from 0 to 1, so opacity stays between 0.35 and 1 and the hint never
        // vanishes. One breath takes about 2.6 seconds.
        GetComponent<CanvasGroup>()->SetAlpha(0.35f + 0.65f * (0.5f + 0.5f * std::sin(Time::time() * 2.4f)));
    }
};

// --- Building blocks ---

std::shared_ptr<Material> ToonMaterial(const Color& tint) {
    // Each call makes a separate material. Objects that should share one have to be given the same
    // pointer, as the trees and stones are.
    auto material = std::make_shared<Material>(Shader::TOON_OPAQUE);
    material->SetColor("_tint", tint);
    return material;
}

// Makes an object that can be drawn: a mesh filter for the shape and a renderer for the material.
// Mesh and material are shared pointers, so several objects may use the same ones. The returned
// pointer is for adding further components or turning the object; callers here do not delete it.
SceneObject* MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                        std::shared_ptr<Material> material, const Vector3& position) {
    SceneObject* object = SceneObject::Create(name);
    object->transform().SetPosition(position);
    object->AddComponent<MeshFilter>(std::move(mesh));
    object->AddComponent<MeshRenderer>(std::move(material));
    return object;
}

// The object must already have a MeshRenderer, as those from MeshObject do, since the lookup is
// used without a check.
void SetOutline(SceneObject& object, const Color& color, float thickness) {
    MaterialPropertyBlock block;
    // Starts from the renderer's present block, so property values set earlier are carried over
    // when the block is written back.
    object.GetComponent<MeshRenderer>()->GetPropertyBlock(block);
    block.SetColor("_outlineColor", color);
    block.SetFloat("_outlineThickness", thickness);
    block.SetFloat("_outlineAlpha", 1.0f);
    object.GetComponent<MeshRenderer>()->SetPropertyBlock(block);
}

// Scale comes before rotation here because the pieces below need it more often; TRS takes them the
// other way round, so watch the order when adding a call.
Matrix4x4 Place(const Vector3& position, const Vector3& scale = Vector3::One(),
                const Quaternion& rotation = Quaternion::Identity()) {
    return Matrix4x4::TRS(position, rotation, scale);
}

/// A small tower block: a body with window rows, a roof slab and a water tank, in one mesh.
std::shared_ptr<Mesh> BuildingMesh() {
    const Color wall{0.93f, 0.78f, 0.62f, 1};
    const Color window{0.32f, 0.55f, 0.78f, 1};
    const Color roof{0.72f, 0.33f, 0.28f, 1};
    std::vector<MeshPiece> pieces;
    // Raised by half its height of 2.6, so the body stands on y = 0 and the building can be placed
    // by its foot.
    pieces.push_back({MeshBuilder::RoundedBox({1.8f, 2.6f, 1.6f}, 0.06f, wall), Place({0, 1.3f, 0})});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Columns sit at x = -0.55, 0 and 0.55, rows at y = 0.6, 1.3 and 2.0. The wall's front
            // is at z = -0.8, so a pane 0.04 thick centred on -0.81 stands out by 0.03 instead of
            // sharing the wall's plane. This is the side towards the camera.
            const Vector3 at{-0.55f + 0.55f * static_cast<float>(column),
                             0.6f + 0.7f * static_cast<float>(row), -0.81f};
            pieces.push_back({MeshBuilder::Box({0.32f, 0.38f, 0.04f}, window), Place(at)});
        }
    }
    // A slab 0.18 thick centred at 2.69 has its underside at 2.6, exactly the top of the body.
    pieces.push_back({MeshBuilder::RoundedBox({2.0f, 0.18f, 1.8f}, 0.05f, roof), Place({0, 2.69f, 0})});
    pieces.push_back(
        {MeshBuilder::Cylinder(0.28f, 0.45f, 10, Color{0.55f, 0.6f, 0.66f, 1}), Place({0.45f, 3.0f, 0.3f})});
    // Each piece carries its own colour in its vertices, so the merged building needs only one
    // object and one material.
    return MeshBuilder::Merge(pieces, "Building");
}

/// A pine: a trunk and two cones.
std::shared_ptr<Mesh> TreeMesh() {
    std::vector<MeshPiece> pieces;
    // Lifted by half its length, so the trunk starts at y = 0 and a tree scaled in BuildWorld
    // stays on the ground.
    pieces.push_back(
        {MeshBuilder::Cylinder(0.12f, 0.5f, 6, Color{0.5f, 0.33f, 0.2f, 1}), Place({0, 0.25f, 0})});
    pieces.push_back({MeshBuilder::Cone(0.62f, 0.9f, 7, Color{0.28f, 0.62f, 0.3f, 1}), Place({0, 0.85f, 0})});
    pieces.push_back(
        {MeshBuilder::Cone(0.46f, 0.75f, 7, Color{0.34f, 0.7f, 0.34f, 1}), Place({0, 1.35f, 0})});
    return MeshBuilder::Merge(pieces, "Tree");
}

/// A cut crystal: a coarse sphere stretched upwards, its facets flat.
std::shared_ptr<Mesh> GemMesh() {
    std::vector<MeshPiece> pieces;
    pieces.push_back({MeshBuilder::Icosphere(0.42f, 0, Color{0.45f, 0.85f, 1.0f, 1}),
                      Place({0, 0, 0}, {1.0f, 1.45f, 1.0f})});
    // Merging a single piece applies its stretch to the vertices, so the gem's object needs no
    // scale of its own.
    auto gem = MeshBuilder::Merge(pieces, "Gem");
    // Facets rather than a smooth ball: every triangle gets its own three vertices and face normal.
    std::vector<Vector3> vertices;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
    // Walks the index list and copies the vertex behind each index, so a corner shared by five
    // triangles becomes five vertices. The new indices simply count up: 0, 1, 2 for the first
    // triangle, 3, 4, 5 for the next.
    for (size_t i = 0; i < gem->triangles().size(); ++i) {
        const uint32_t index = gem->triangles()[i];
        vertices.push_back(gem->vertices()[index]);
        colors.push_back(gem->colors()[index]);
        triangles.push_back(static_cast<uint32_t>(i));
    }
    // The old indices are cleared first, so they are never paired with the new vertices, and the
    // new ones are set once the vertices they point at are there.
    gem->SetTriangles({});
    gem->SetVertices(vertices);
    gem->SetColors(colors);
    gem->SetTriangles(triangles);
    // Has to come last: with no vertex shared between triangles, each normal comes from one face
    // alone, which gives the flat look.
    gem->RecalculateNormals();
    return gem;
}

// --- Sprites made in code ---

std::shared_ptr<Texture2D> CoinSprite() {
    return PaintSprite("coin", 64, 64, [](float u, float v, float pixel) {
        // Distance from the sprite's centre; the rim colour and the round cut-out both depend on
        // it.
        const float r = std::sqrt(u * u + v * v);
        const float rim = Mathf::SmoothStep(0.72f, 0.8f, r);
        Color c = Color::Lerp(Color{1.0f, 0.84f, 0.3f, 1}, Color{0.85f, 0.55f, 0.12f, 1}, rim);
        // A highlight centred at (-0.3, 0.35) that fades to nothing at a distance of 0.3. The next
        // step lets it whiten the coin by at most 70 percent.
        const float shine = Mathf::Clamp01(1.0f - std::hypot(u + 0.3f, v - 0.35f) / 0.3f);
        c = Color::Lerp(c, Color::White(), shine * 0.7f);
        // The edge test gets a signed distance, negative inside the radius of 0.94, so everything
        // beyond the coin becomes transparent.
        c.a = SoftEdge(r - 0.94f, pixel);
        return c;
    });
}

std::shared_ptr<Texture2D> GemSprite() {
    return PaintSprite("gem", 64, 64, [](float u, float v, float pixel) {
        // Signed distance to a diamond: it is zero at u = 0.8 on one axis and v = 0.92 on the
        // other, so the gem is slightly taller than wide.
        const float d = std::fabs(u) * 1.15f + std::fabs(v) - 0.92f;
        // A lighter and a darker half, each with a whitened part beyond v = 0.25, give the
        // impression of four facets.
        Color c = u < 0 ? Color{0.55f, 0.95f, 1.0f, 1} : Color{0.15f, 0.65f, 0.95f, 1};
        if (v > 0.25f) {
            c = Color::Lerp(c, Color::White(), 0.35f);
        }
        c.a = SoftEdge(d, pixel);
        return c;
    });
}

/// A plain white disc, tinted by the images that show it.
std::shared_ptr<Texture2D> DiscSprite() {
    return PaintSprite("disc", 64, 64, [](float u, float v, float pixel) {
        return Color{1, 1, 1, SoftEdge(std::sqrt(u * u + v * v) - 0.97f, pixel)};
    });
}

// --- The interface ---

void BuildInterface() {
    // The sprites are registered before any image or text below asks for them by name or number.
    SpriteCatalog& sprites = SpriteCatalog::Current();
    sprites.Set("coin", CoinSprite());
    sprites.Set("gem", GemSprite());
    sprites.Set("disc", DiscSprite());
    // Order matters: the numbers in the rich text index this list, so sprite=0 in the coins line
    // is the gem and sprite=1 on the button is the coin.
    sprites.SetInlineSprites({"gem", "coin"});

    SceneObject* root = SceneObject::Create("Showcase Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    Transform& top = root->transform();

    // The panel at the top: a title, a rich-text line, a progress bar and a radial timer.
    const Color panelColor{0.09f, 0.11f, 0.2f, 0.86f};
    // The arguments after the parent are the two anchors, the pivot, the position and the size.
    // Where the anchors stretch an element, the size is added to the parent's: -36 leaves a margin
    // of 18 on either side, a panel 504 wide on a canvas of 540.
    RectTransform& panel = CreateElement("Top Panel", top, {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-36, 196});
    AddImage(panel, panelColor);
    RectTransform& coin =
        CreateElement("Coin Icon", panel.transform(), {0, 1}, {0, 1}, {0, 1}, {18, -16}, {52, 52});
    AddImage(coin, Color::White(), "coin");
    // Starts at 82, which is the icon's 18 plus its width of 52 and a gap of 12.
    RectTransform& title =
        CreateElement("Title", panel.transform(), {0, 1}, {1, 1}, {0, 1}, {82, -18}, {-100, 44});
    AddText(title, "Demolition Showcase", 32, TextAnchor::MiddleLeft, Color::White());
    RectTransform& rich = CreateElement(ShowcaseNames::RICH_LABEL, panel.transform(), {0, 1}, {1, 1}, {0, 1},
                                        {20, -78}, {-40, 40});
    AddText(rich, "Coins <color=#FFC83D>12,480</color>   <sprite=0> 36 gems", 26, TextAnchor::MiddleLeft,
            Color::White());

    RectTransform& caption =
        CreateElement("Progress Caption", panel.transform(), {0, 0}, {1, 0}, {0, 0}, {20, 50}, {-40, 26});
    AddText(caption, "Street cleared", 20, TextAnchor::LowerLeft, Color{0.75f, 0.8f, 0.95f, 1});
    // The 110 taken off the width makes room for the dial: on a panel 504 wide the track ends at
    // 414 and the dial begins at 420.
    RectTransform& track =
        CreateElement("Progress Track", panel.transform(), {0, 0}, {1, 0}, {0, 0}, {20, 20}, {-110, 24});
    AddImage(track, Color{0.2f, 0.24f, 0.38f, 1});
    // The fill covers the whole track; how much of it shows is decided by the fill amount, not by
    // the rectangle's size.
    RectTransform& fillRect = CreateElement(ShowcaseNames::PROGRESS_FILL, track.transform(), {0, 0}, {1, 1},
                                            {0.5f, 0.5f}, {0, 0}, {0, 0});
    Image& fill = AddImage(fillRect, Color{1.0f, 0.62f, 0.18f, 1});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    // The same value BarFiller starts its cycle with, so the bar does not jump when the component
    // takes over.
    fill.SetFillAmount(0.2f);
    fillRect.sceneObject().AddComponent<BarFiller>();

    RectTransform& dial =
        CreateElement("Timer Back", panel.transform(), {1, 0}, {1, 0}, {1, 0}, {-20, 12}, {64, 64});
    AddImage(dial, Color{0.2f, 0.24f, 0.38f, 1}, "disc");
    // Ten units smaller than the dial, which leaves a ring of the darker disc five units wide
    // around the wedge.
    RectTransform& wedge =
        CreateElement("Timer Wedge", dial.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
    Image& timer = AddImage(wedge, Color{0.45f, 0.85f, 1.0f, 1}, "disc");
    timer.type = Image::Type::Filled;
    timer.fillMethod = Image::FillMethod::Radial360;
    timer.fillOrigin = 2; // from the top, clockwise, like a clock
    timer.SetFillAmount(0.0f);
    wedge.sceneObject().AddComponent<RadialTimer>();

    // A hint that breathes through its canvas group.
    RectTransform& hint = CreateElement("Hint", top, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 250}, {300, 44});
    // HintBreather uses the group without checking for it, so both belong on this object. The
    // background and the text, a child, fade together through it.
    hint.sceneObject().AddComponent<CanvasGroup>();
    hint.sceneObject().AddComponent<HintBreather>();
    AddImage(hint, Color{0, 0, 0, 0.45f});
    RectTransform& hintText =
        CreateElement("Hint Text", hint.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddText(hintText, "Tap to smash!", 24, TextAnchor::MiddleCenter, Color::White());

    // A ticker sliding through a masked strip.
    RectTransform& strip = CreateElement("Ticker Strip", top, {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-36, 40});
    AddImage(strip, Color{0.09f, 0.11f, 0.2f, 0.8f});
    // The text below is a child of the strip, so the mask hides whatever part of it has slid
    // outside.
    strip.sceneObject().AddComponent<Mask>();
    // Used for both the element's width and the Ticker's wrap test; if they differed, the text
    // would jump while still visible or stay away too long.
    constexpr float TICKER_WIDTH = 860;
    // Anchor and pivot are at the left, so x is the text's left end. At x = -860 its right end has
    // just reached the strip's left edge.
    RectTransform& line = CreateElement("Ticker Text", strip.transform(), {0, 0}, {0, 1}, {0, 0.5f}, {40, 0},
                                        {TICKER_WIDTH, 0});
    AddText(line,
            "\xE2\x98\x85 New record: 48 blocks in one swing  \xE2\x98\x85 Hammer upgraded to level 7  "
            "\xE2\x98\x85",
            20, TextAnchor::MiddleLeft, Color{1.0f, 0.9f, 0.55f, 1});
    // From its start at 40 the text needs 15 seconds at 60 units per second to reach -860 and
    // wrap.
    line.sceneObject().AddComponent<Ticker>(TICKER_WIDTH, 60.0f);

    // A button that plays a sound made in code.
    RectTransform& buttonRect =
        CreateElement(ShowcaseNames::SOUND_BUTTON, top, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {300, 84});
    AddImage(buttonRect, Color{0.3f, 0.75f, 0.36f, 1});
    auto* button = buttonRect.sceneObject().AddComponent<Button>();
    auto* speaker = buttonRect.sceneObject().AddComponent<AudioSource>();
    speaker->SetPlayOnAwake(false);
    // Synthesised once. The callback holds a shared pointer to the clip, so the sound outlives
    // this function and is not made again for each press.
    std::shared_ptr<const AudioClip> coinSound = AudioSynth::Coin();
    button->onClick.Subscribe(speaker, [speaker, coinSound] { speaker->PlayOneShot(coinSound); });
    RectTransform& label =
        CreateElement("Sound Label", buttonRect.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddText(label, "Play sound <sprite=1>", 30, TextAnchor::MiddleCenter, Color::White());
}

// --- The world ---

void SetAmbiance() {
    // The sky, horizon and fog colours are linear values, as the ambiance publishes them.
    Shader::SetGlobalColor("_pelkoAmbiance_skyColor", Color{0.18f, 0.42f, 0.85f, 1});
    // Globals reach shaders by name, not through a material, so the materials made in BuildWorld
    // need no ambiance values of their own.
    Shader::SetGlobalColor("_pelkoAmbiance_horizonColor", Color{0.85f, 0.78f, 0.7f, 1});
    Shader::SetGlobalFloat("_pelkoAmbiance_horizonLength", 0.16f);
    Shader::SetGlobalFloat("_pelkoAmbiance_horizonShift", 0.2f);
    Shader::SetGlobalColor("_pelkoAmbiance_shadowColor", Color{0.42f, 0.45f, 0.66f, 1});
    Shader::SetGlobalColor("_pelkoAmbiance_fogColor", Color{0.8f, 0.75f, 0.7f, 0.7f});
    Shader::SetGlobalFloat("_pelkoAmbiance_linearFogStart", 18.0f);
    Shader::SetGlobalFloat("_pelkoAmbiance_linearFogDepth", 30.0f);
    Shader::SetGlobalFloat("_pelkoAmbiance_linearFogBlend", 1.0f);
    Shader::SetGlobalFloat("_pelkoAmbiance_verticalFogStartHeight", -1.0f);
    Shader::SetGlobalFloat("_pelkoAmbiance_verticalFogDepth", 10.0f);
    Shader::SetGlobalFloat("_pelkoAmbiance_verticalFogBlend", 1.0f);
}

void BuildWorld() {
    SetAmbiance();
    const Color ink{0.1f, 0.08f, 0.13f, 1};

    SceneObject* cameraObject = SceneObject::Create(ShowcaseNames::CAMERA);
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    camera->SetFieldOfView(46);
    camera->SetBackgroundColor(Color{0.55f, 0.75f, 0.95f, 1});
    // The position is set before LookAt, because the direction to the target depends on where the
    // camera stands.
    cameraObject->transform().SetPosition({0, 7.0f, -10.5f});
    cameraObject->transform().LookAt({0, 0.9f, 0.6f});

    // A slab 0.4 thick centred at -0.2 has its top at y = 0, the level the other objects are
    // placed against.
    MeshObject("Ground", MeshBuilder::RoundedBox({9, 0.4f, 14}, 0.15f, Color{0.5f, 0.78f, 0.4f, 1}),
               ToonMaterial(Color::White()), {0, -0.2f, 1.5f});
    // Only 0.05 thick and centred at 0.02, the road rises to 0.045 and dips just below the
    // ground's surface, so no two faces lie in the same plane.
    MeshObject("Road", MeshBuilder::Box({1.6f, 0.05f, 14}, Color{0.36f, 0.37f, 0.42f, 1}),
               ToonMaterial(Color::White()), {0.05f, 0.02f, 1.5f});

    SceneObject* sphere = MeshObject(ShowcaseNames::SPHERE, MeshBuilder::Icosphere(0.9f, 3),
                                     ToonMaterial(Color{1.0f, 0.52f, 0.38f, 1}), {-1.55f, 0.92f, -1.2f});
    SetOutline(*sphere, ink, 0.05f);

    SceneObject* building =
        MeshObject("Building", BuildingMesh(), ToonMaterial(Color::White()), {1.55f, 0, 2.6f});
    building->transform().SetRotation(Quaternion::Euler(0, -18, 0));
    SetOutline(*building, ink, 0.04f);

    SceneObject* crate =
        MeshObject(ShowcaseNames::FADING_CRATE,
                   MeshBuilder::RoundedBox({1.2f, 1.2f, 1.2f}, 0.12f, Color{0.95f, 0.75f, 0.35f, 1}),
                   ToonMaterial(Color::White()), {1.45f, 0.62f, -1.6f});
    crate->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    // The outline lives in the property block while CrateFader writes to the material, so the fade
    // does not overwrite it.
    SetOutline(*crate, ink, 0.045f);
    // The crate was given a material of its own, so swapping its shader affects nothing else in
    // the scene.
    crate->AddComponent<CrateFader>();

    SceneObject* gem =
        MeshObject(ShowcaseNames::PULSING_GEM, GemMesh(), ToonMaterial(Color::White()), {-1.7f, 1.35f, 2.4f});
    // Spinner touches only the transform and GemPulser only the property block, so the two do not
    // interfere.
    gem->AddComponent<Spinner>(70.0f);
    gem->AddComponent<GemPulser>();

    // Trees and stones share one mesh and one material each, so each kind draws as one instanced call;
    // their property blocks still tint them one by one.
    const std::shared_ptr<Mesh> tree = TreeMesh();
    const std::shared_ptr<Material> treeMaterial = ToonMaterial(Color::White());
    const Vector3 trees[] = {{-3.0f, 0, 0.8f}, {-2.6f, 0, 4.2f}, {3.1f, 0, 0.3f}, {-0.4f, 0, 5.6f},
                             {3.3f, 0, 5.0f},  {-3.3f, 0, 2.6f}, {0.9f, 0, 6.4f}};
    for (size_t i = 0; i < std::size(trees); ++i) {
        SceneObject* object = MeshObject("Tree", tree, treeMaterial, trees[i]);
        // The remainder gives three sizes in turn: 0.85, 0.97 and 1.09.
        const float size = 0.85f + 0.12f * static_cast<float>(i % 3);
        object->transform().SetLocalScale({size, size, size});
        MaterialPropertyBlock block;
        // Tint strengths of 0, 0.3 and 0.6 follow the same remainder, while the outline colour
        // alternates between even and odd. The look therefore repeats after six trees: the seventh
        // matches the first.
        block.SetColor("_tint", Color::Lerp(Color::White(), Color{0.75f, 0.95f, 0.6f, 1},
                                            0.3f * static_cast<float>(i % 3)));
        block.SetColor("_outlineColor", i % 2 == 0 ? ink : Color{0.12f, 0.3f, 0.12f, 1});
        block.SetFloat("_outlineThickness", 0.035f);
        object->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
    }
    const std::shared_ptr<Mesh> stone =
        MeshBuilder::RoundedBox({0.4f, 0.25f, 0.32f}, 0.08f, Color{0.7f, 0.7f, 0.74f, 1});
    const std::shared_ptr<Material> stoneMaterial = ToonMaterial(Color::White());
    for (int i = 0; i < 14; ++i) {
        // A step of 2.4 radians, about 137.5 degrees, scatters the stones around an ellipse
        // without lining them up.
        const float angle = static_cast<float>(i) * 2.4f;
        // The reach in x grows from 2.2 to 3.63 over the 14 stones, while z stays within 1.9 of
        // 1.6. Stone 1, for example, lands near x = -1.70, z = 2.88.
        const Vector3 at{std::cos(angle) * (2.2f + 0.11f * static_cast<float>(i)), 0.12f,
                         1.6f + std::sin(angle) * 1.9f};
        SceneObject* object = MeshObject("Stone", stone, stoneMaterial, at);
        object->transform().SetRotation(Quaternion::Euler(0, static_cast<float>(i) * 37.0f, 0));
        MaterialPropertyBlock block;
        // Four tints in turn, at 0, a third, two thirds and the full way from the warm to the cool
        // grey.
        block.SetColor("_tint", Color::Lerp(Color{0.85f, 0.8f, 0.75f, 1}, Color{0.6f, 0.65f, 0.8f, 1},
                                            static_cast<float>(i % 4) / 3.0f));
        object->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
    }

    // Sparks bursting over the street, again and again.
    SceneObject* burstObject = SceneObject::Create(ShowcaseNames::BURST);
    burstObject->transform().SetPosition({0.3f, 2.2f, 3.4f});
    auto* burst = burstObject->AddComponent<ParticleSystem>();
    // Longer than the longest spark life of 1.3 seconds, so one burst has died out before the loop
    // starts the next.
    burst->main.duration = 1.6f;
    burst->main.loop = true;
    burst->main.startLifetime = FloatRange{0.7f, 1.3f};
    burst->main.startSpeed = FloatRange{2.5f, 4.5f};
    burst->main.startSize = FloatRange{0.22f, 0.42f};
    burst->main.startColor = ColorRange{Color{1.0f, 0.85f, 0.3f, 1}, Color{1.0f, 0.45f, 0.2f, 1}};
    burst->main.gravityModifier = 0.5f;
    burst->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // No steady stream: all sparks come from the burst at the start of each loop.
    burst->emission.rateOverTime = 0;
    burst->emission.bursts = {ParticleBurst{0.0f, 64, 1, 0.01f}};
    burst->shape.shape = ParticleShapeType::Sphere;
    burst->shape.radius = 0.25f;
    burst->lifetime.endSizeMultiplier = 0.3f;
    burst->lifetime.endAlphaMultiplier = 0.0f;
}

} // namespace

void BuildShowcase() {
    BuildWorld();
    BuildInterface();
}

SceneBuilder ShowcaseSceneBuilder() {
    // Nothing is created until the scene is loaded. The Scene argument goes unused because the
    // builders make their objects through SceneObject::Create.
    return SceneBuilder{"Showcase", [](Scene&) { BuildShowcase(); }};
}

} // namespace app
