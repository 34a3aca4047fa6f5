#include "game/car/CarController.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/time/Time.h"
#include "game/car/CarPart.h"
#include "game/car/MergeableCarPart.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/flow/GameManager.h"
#include "game/popups/FreeVehiclePopup.h"
#include "game/popups/MergePopUp.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/InputManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vector3;
using Sound = AudioManager::SoundEffectType;

namespace {

const NamedLogger LOG("CarController");

/// Engine pitch while driving and while standing.
constexpr float DRIVING_PITCH = 1.2f;
constexpr float IDLE_PITCH = 1.0f;
/// Seconds the add effect stays on a new part.
constexpr float ADD_EFFECT_SECONDS = 1.0f;

/// How many leading thresholds the highest level has reached, counted until the first one above it.
int32_t ReachedUpgradeLevels(int32_t topLevel) {
    int32_t reached = 0;
    for (const int32_t threshold : CarController::minCarPartUpgradeLevels) {
        if (threshold > topLevel) {
            break;
        }
        ++reached;
    }
    return reached;
}

PathManager* Path() {
    return PathManager::instance.Get();
}

void PlaySound(Sound sound) {
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(sound, false);
    }
}

} // namespace

// --- Lifecycle ---

void CarController::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    autoMove = false;
    carParts.clear();
    for (CarPart* part : sceneObject().GetComponentsInChildren<CarPart>()) {
        carParts.emplace_back(part);
    }
    // Spawning and merging read the top part (index 2) and the last one; without a mergeable part there
    // the car can drive but never grow.
    if (MergeableAt(2) == nullptr || MergeableAt(carParts.size() - 1) == nullptr) {
        LOG.LogError(fmt::format("'{}' needs a front, a second part and at least one mergeable part behind "
                                 "them; it has {} parts",
                                 sceneObject().name(), carParts.size()));
    }
}

void CarController::Start() {
    StartRoutine(StartCar());
}

engine::Routine CarController::StartCar() {
    std::optional<CarControllerSaveData> saved;
    if (const LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saved = saver->LoadLevelData<CarControllerSaveData>(SAVE_NAME);
    }
    RegisterHandlers();

    co_await engine::WaitUntil(&RoadManager::IsStageReady);

    if (saved) {
        saveData = *saved;
        Load();
    } else {
        saveData = CarControllerSaveData{};
        Save();
    }
    PlacePartsFrom(0);
    PlaySound(Sound::EngineIdle);
    partsPlaced_ = true;
}

void CarController::RegisterHandlers() {
    // The upgrade buttons connect their UpgradePerformedEvent to this car themselves when they start: they
    // sell to the car and know it, while the car knows nothing of the shop.
    if (BuffManager* buffs = BuffManager::instance.Get()) {
        buffs->CarPartBuffClaimedEvent.Subscribe(this, [this] { AddNewCarPart(AUTO_LEVEL); });
    }
    TellPathPartCount();
}

void CarController::AddRewardedCarParts() {
    for (int32_t i = 0; i < rewardedCarPartCount; ++i) {
        AddNewCarPart(AUTO_LEVEL);
    }
}

void CarController::TellPathPartCount() const {
    if (PathManager* path = Path()) {
        path->SetCarPartCount(static_cast<int32_t>(carParts.size()));
    }
}

// --- Driving ---

void CarController::Update() {
    if (developmentBuild && engine::Input::GetKeyDown(engine::Key::Space)) {
        autoMove = !autoMove;
    }
    PathManager* path = Path();
    const GameManager* game = GameManager::instance.Get();
    // Until the start routine has restored and placed the parts, driving would move a car that is not
    // yet where the record puts it.
    if (forceStop || game == nullptr || !game->isLevelActive || path == nullptr || !path->PathIsValid() ||
        !partsPlaced_) {
        return;
    }

    const StatManager* stats = StatManager::instance.Get();
    const float target = stats != nullptr ? stats->GetStat(moveSpeed, StatType::SpeedStat) : moveSpeed;
    const InputManager* input = InputManager::instance.Get();
    const bool fingerHeld = input != nullptr && input->touchState == InputManager::TouchState::Continue;
    const bool drive = fingerHeld || autoMove;

    if (AudioManager* audio = AudioManager::instance.Get()) {
        if (drive && !isMoving) {
            audio->SetSoundPitch(Sound::EngineIdle, DRIVING_PITCH, acceleration);
        } else if (!drive && isMoving) {
            audio->SetSoundPitch(Sound::EngineIdle, IDLE_PITCH, acceleration);
        }
    }
    isMoving = drive;

    // No deceleration: a lifted finger stops the car in the same frame. The ramp is a fraction of the
    // target per second, so full speed comes 1 / acceleration seconds after the finger goes down.
    currentSpeed = drive ? engine::Mathf::MoveTowards(currentSpeed, target,
                                                      target * acceleration * engine::Time::deltaTime())
                         : 0.0f;
    if (devDriveSpeed) {
        // The debug joystick drives: its speed as it is, backwards too, with the hammers out while it moves.
        currentSpeed = *devDriveSpeed;
        isMoving = currentSpeed != 0.0f;
    }
    path->MoveAlongPath(currentSpeed);

    const float rotationSpeed = currentSpeed * rotationSpeedMultiplier;
    for (size_t i = 0; i < carParts.size(); ++i) {
        if (CarPart* part = carParts[i].Get()) {
            part->SetPos(path->GetCurrentPathPos(static_cast<int32_t>(i)), rotationSpeed);
        }
    }
}

engine::Transform* CarController::GetEnginePos() const {
    if (carParts.empty() || !carParts.front()) {
        return nullptr;
    }
    return &carParts.front()->transform();
}

void CarController::ForceToStopCar(bool active) {
    forceStop = active;
    isMoving = !active;
}

// --- Parts ---

MergeableCarPart* CarController::MergeableAt(size_t index) const {
    if (index < 2 || index >= carParts.size()) {
        return nullptr;
    }
    CarPart* part = carParts[index].Get();
    return part != nullptr ? part->AsMergeable() : nullptr;
}

void CarController::AddNewCarPart(int32_t carPartLevel) {
    MergeableCarPart* part = SpawnNewCarPart(carPartLevel);
    if (part == nullptr) {
        return;
    }
    NewCarPartAddedEvent.Invoke();
    Save();
    if (carAddEffect.build) {
        engine::SceneObject* effect = engine::Instantiate(carAddEffect, part->transform().position(),
                                                          engine::Quaternion::Identity(), &part->transform());
        engine::Destroy(effect, ADD_EFFECT_SECONDS);
    }
}

MergeableCarPart* CarController::SpawnNewCarPart(int32_t spawnLevel) {
    const CarPart* last = carParts.empty() ? nullptr : carParts.back().Get();
    PathManager* path = Path();
    const Vector3 position = path != nullptr && path->PathIsValid()
                                 ? path->GetCurrentPathPos(static_cast<int32_t>(carParts.size()))
                                 : (last != nullptr ? last->transform().position() : transform().position());
    const engine::Quaternion rotation =
        last != nullptr ? last->transform().rotation() : engine::Quaternion::Identity();

    engine::SceneObject* object = engine::Instantiate(carPartTemplate, position, rotation, &transform());
    auto* part = object->GetComponent<MergeableCarPart>();
    if (part == nullptr) {
        LOG.LogError(fmt::format("the car part template '{}' makes no mergeable part; nothing was added",
                                 carPartTemplate.name));
        engine::Destroy(object);
        return nullptr;
    }
    if (last != nullptr) {
        part->FacePoint(last->transform().position());
    }

    const MergeableCarPart* lastMergeable = MergeableAt(carParts.size() - 1);
    const int32_t top = GetMaxMergeableCarPartLevel();
    const int32_t lastLevel = lastMergeable != nullptr ? lastMergeable->GetMergeLevel() : 0;
    const int32_t reached = ReachedUpgradeLevels(top);
    const int32_t level = spawnLevel < 0 ? std::min(reached, lastLevel) : std::max(spawnLevel, reached);
    lowestLevel = level;
    part->SetMergeLevel(level);

    // Behind every part of an equal or higher level, so the order stays non-increasing.
    size_t insertAt = 2;
    for (size_t i = carParts.size(); i-- > 2;) {
        const MergeableCarPart* other = MergeableAt(i);
        if (other != nullptr && other->GetMergeLevel() >= level) {
            insertAt = i + 1;
            break;
        }
    }
    insertAt = std::min(insertAt, carParts.size());
    carParts.insert(carParts.begin() + static_cast<std::ptrdiff_t>(insertAt), engine::Ref<CarPart>(part));
    TellPathPartCount();

    // The parts from the new one back now belong one place further down the chain. Moved there at once and
    // without counting as travel: left to the next frame, each would seem to drive back one spacing, and a
    // hammer sweeping that backward step would sweep the whole loop ahead of it instead.
    if (partsPlaced_) {
        PlacePartsFrom(insertAt);
    }
    return part;
}

void CarController::MergeCarParts() {
    size_t turnFrom = carParts.empty() ? 0 : carParts.size() - 1;
    for (size_t i = 3; i < carParts.size(); ++i) {
        MergeableCarPart* front = MergeableAt(i - 1);
        MergeableCarPart* back = MergeableAt(i);
        if (front == nullptr || back == nullptr || front->GetMergeLevel() != back->GetMergeLevel()) {
            continue;
        }
        const int32_t level = front->GetMergeLevel();
        carParts.erase(carParts.begin() + static_cast<std::ptrdiff_t>(i));
        TellPathPartCount();
        // Hidden at once: destruction waits for the end of the frame, and its hammer must not hit meanwhile.
        back->sceneObject().SetActive(false);
        engine::Destroy(&back->sceneObject());
        front->SetMergeLevel(level + 1);

        if (i == 3) {
            // A new top level: it opens the merge popup instead of counting towards the free vehicle.
            if (FreeVehiclePopup* freeVehicle = FreeVehiclePopup::instance.Get()) {
                freeVehicle->DecreaseMergeLevel();
            }
            PlaySound(Sound::CarLevelUpgrade);
            if (MergePopUp* popup = MergePopUp::instance.Get()) {
                popup->ShowPanel(level + 2, std::pow(3.0f, static_cast<float>(level)),
                                 std::pow(3.0f, static_cast<float>(level + 1)));
            }
        }
        CarPartsMergedEvent.Invoke();
        turnFrom = i - 1;
        if (partsPlaced_) {
            // The parts behind the gap close up at once, for the same reason as after an insertion.
            PlacePartsFrom(i);
        }
        break;
    }
    for (size_t j = std::max<size_t>(turnFrom, 1); j < carParts.size(); ++j) {
        if (carParts[j] && carParts[j - 1]) {
            carParts[j]->FacePoint(carParts[j - 1]->transform().position());
        }
    }
    Save();
}

void CarController::PlacePartsFrom(size_t firstIndex) {
    PathManager* path = Path();
    if (path == nullptr || !path->PathIsValid()) {
        return;
    }
    for (size_t i = firstIndex; i < carParts.size(); ++i) {
        if (CarPart* part = carParts[i].Get()) {
            const auto index = static_cast<int32_t>(i);
            part->PlaceAt(path->GetCurrentPathPos(index));
            part->FacePoint(path->GetCurrentPathPos(index - 1));
        }
    }
}

bool CarController::IsNewCarPartAddable() const {
    return static_cast<int32_t>(carParts.size()) < maxCarParts;
}

bool CarController::IsCarPartsMergable() const {
    for (size_t i = 3; i < carParts.size(); ++i) {
        const MergeableCarPart* front = MergeableAt(i - 1);
        const MergeableCarPart* back = MergeableAt(i);
        if (front != nullptr && back != nullptr && front->GetMergeLevel() == back->GetMergeLevel()) {
            return true;
        }
    }
    return false;
}

int32_t CarController::GetMaxMergeableCarPartLevel() const {
    const MergeableCarPart* top = MergeableAt(2);
    return top != nullptr ? top->GetMergeLevel() : 0;
}

// --- Speed ---

void CarController::AddSpeedUpgrade() {
    const float m = moveSpeedMultiplier;
    moveSpeedMultiplier = m + 1;
    moveSpeed += std::pow(speedUpgradeMultiplier, m) / 3.0f;
    Save();
}

void CarController::ModifyMoveSpeedMultiplier(float modification) {
    if (!std::isfinite(modification)) {
        LOG.LogError(
            fmt::format("a speed change of {} is not a number; the speed stays as it is", modification));
        return;
    }
    const float m = moveSpeedMultiplier;
    moveSpeedMultiplier = m + modification;
    if (modification > 0) {
        AddSpeedTerms(m, modification);
    }
}

void CarController::AddSpeedTerms(float from, float steps) {
    // Terms while j < steps: ceil(steps) of them, at least one for any rise.
    const float capped = std::min(steps, static_cast<float>(MAX_SPEED_UPGRADE_TERMS));
    if (capped < steps) {
        LOG.LogError(
            fmt::format("a speed change of {} steps is beyond any real upgrade count; only {} are added",
                        steps, MAX_SPEED_UPGRADE_TERMS));
    }
    for (int32_t j = 0; static_cast<float>(j) < capped; ++j) {
        moveSpeed += std::pow(speedUpgradeMultiplier, from + static_cast<float>(j)) / 3.0f;
    }
}

// --- Saving ---

void CarController::Save() {
    saveData.speedMultiplier = moveSpeedMultiplier;
    saveData.mergelevels.clear();
    for (size_t i = 2; i < carParts.size(); ++i) {
        if (const MergeableCarPart* part = MergeableAt(i)) {
            saveData.mergelevels.push_back(part->GetMergeLevel());
        }
    }
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saver->SaveLevelData(saveData, SAVE_NAME);
    }
}

void CarController::Load() {
    if (std::isfinite(saveData.speedMultiplier)) {
        const float m = moveSpeedMultiplier;
        const float d = saveData.speedMultiplier - m;
        moveSpeedMultiplier = saveData.speedMultiplier;
        if (d > 0) {
            AddSpeedTerms(m, d);
        }
    } else {
        LOG.LogError(fmt::format("the saved speed counter {} is not a number; the car keeps its base speed",
                                 saveData.speedMultiplier));
    }

    // The part order rests on non-increasing levels from 0 up; a record that breaks that was damaged
    // outside the game, and is put right rather than allowed to break spawning and merging.
    std::vector<int32_t> levels = saveData.mergelevels;
    // The car never holds more than maxCarParts, the first two fixed: a longer list was not written by
    // the game, and spawning it part by part would stall the start.
    const auto mergeableRoom = static_cast<size_t>(std::max(maxCarParts - 2, 0));
    if (levels.size() > mergeableRoom) {
        LOG.LogWarning(fmt::format("the saved record '{}' lists {} merge levels, more than the car's {} "
                                   "mergeable parts; the first {} are loaded",
                                   SAVE_NAME, levels.size(), mergeableRoom, mergeableRoom));
        levels.resize(mergeableRoom);
    }
    const std::vector<int32_t> read = levels;
    bool repaired = false;
    for (int32_t& level : levels) {
        if (level < 0) {
            level = 0;
            repaired = true;
        }
    }
    if (!std::is_sorted(levels.begin(), levels.end(), std::greater<>())) {
        std::sort(levels.begin(), levels.end(), std::greater<>());
        repaired = true;
    }
    if (repaired) {
        LOG.LogWarning(fmt::format("the saved merge levels [{}] were out of order or below 0; loaded as [{}]",
                                   fmt::join(read, ", "), fmt::join(levels, ", ")));
    }

    while (carParts.size() < levels.size() + 2) {
        if (SpawnNewCarPart(AUTO_LEVEL) == nullptr) {
            break;
        }
    }
    for (size_t i = 2; i < carParts.size(); ++i) {
        MergeableCarPart* part = MergeableAt(i);
        if (part == nullptr) {
            continue;
        }
        if (i - 2 < levels.size()) {
            part->SetMergeLevel(levels[i - 2]);
        } else {
            // Fewer levels than the scene's own parts: the rest keep the lowest saved level, which keeps the
            // order valid.
            part->SetMergeLevel(levels.empty() ? 0 : levels.back());
        }
    }
}

} // namespace game
