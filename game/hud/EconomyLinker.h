#pragma once

#include "engine/core/Component.h"

namespace game {

/// Links the breakables' outlets to the economy while it lives: `DemolitionLinks::addScatteredGold`
/// flies gold into the scene's Gold controller (AddScatteredResource, no callback) and `getIncomeStat`
/// passes the income through the scene's StatManager. Fills them when it starts; clears them when
/// destroyed, unless another owner has filled them since.
class EconomyLinker : public engine::Component {
public:
    /// True while both outlets are the ones this component filled.
    bool OwnsLinks() const;

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace game
