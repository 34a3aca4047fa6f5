#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The images the interface draws by name, for the current engine context: the sprites that Image
/// components name and the sheet that rich-text `<sprite=N>` tags index. Game code registers the images
/// it makes; a backend looks them up while drawing.
class SpriteCatalog : public EngineModule {
public:
    /// The catalogue of the current context, created on first use.
    static SpriteCatalog& Current();
    /// The catalogue of the current context, or null when there is no context or no catalogue yet.
    static SpriteCatalog* TryCurrent();

    // --- Named sprites ---
    /// Adds or replaces the sprite of that name; null removes it.
    void Set(const std::string& name, std::shared_ptr<const Texture2D> texture);
    /// The sprite of that name, or null.
    std::shared_ptr<const Texture2D> Find(std::string_view name) const;

    // --- Inline sprites of rich text ---
    /// The sprite names the tags index: `<sprite=N>` shows the sprite named names[N].
    void SetInlineSprites(std::vector<std::string> names) { inlineNames_ = std::move(names); }
    const std::vector<std::string>& inlineSprites() const { return inlineNames_; }
    /// The sprite a tag of that index shows, or null when the index or the name is unknown.
    std::shared_ptr<const Texture2D> FindInline(int index) const;

private:
    std::map<std::string, std::shared_ptr<const Texture2D>, std::less<>> sprites_;
    std::vector<std::string> inlineNames_;
};

} // namespace engine
