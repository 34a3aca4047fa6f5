#pragma once

// Components and scene objects refer to each other's templates, so they share one header.
#include "engine/core/SceneObject.h"
