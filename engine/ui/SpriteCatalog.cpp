/*
 * Keeps the interface's images by name in a module of the engine context. An inline index is
 * resolved in two steps, index to name and then name to texture, on each call, so replacing a
 * sprite through Set also changes what its index shows.
 */
#include "engine/ui/SpriteCatalog.h"

namespace engine {

SpriteCatalog& SpriteCatalog::Current() {
    return Engine::Current().GetOrAddModule<SpriteCatalog>();
}

SpriteCatalog* SpriteCatalog::TryCurrent() {
    Engine* engine = Engine::TryCurrent();
    return engine != nullptr ? engine->GetModule<SpriteCatalog>() : nullptr;
}

// --- Named sprites ---

void SpriteCatalog::Set(const std::string& name, std::shared_ptr<const Texture2D> texture) {
    if (texture == nullptr) {
        sprites_.erase(name);
        return;
    }
    sprites_[name] = std::move(texture);
}

std::shared_ptr<const Texture2D> SpriteCatalog::Find(std::string_view name) const {
    // The map's transparent comparator accepts the view without building a string.
    auto found = sprites_.find(name);
    return found != sprites_.end() ? found->second : nullptr;
}

// --- Inline sprites of rich text ---

std::shared_ptr<const Texture2D> SpriteCatalog::FindInline(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= inlineNames_.size()) {
        return nullptr;
    }
    return Find(inlineNames_[static_cast<size_t>(index)]);
}

} // namespace engine
