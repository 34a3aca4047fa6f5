#pragma once

#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/math/Quaternion.h"
#include "engine/math/RandomSource.h"
#include "engine/math/Vector3.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileSystem;
class StoredSettings;

/// A template ("prefab"): configures a fresh root object; Instantiate runs it.
struct Template {
    std::string name;
    std::function<void(SceneObject&)> build;
};

/// A subsystem of the engine context (tweens, physics, input, rendering...) that takes part in the frame.
/// The hooks run in the order modules were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// Start of the frame, before any component callback: read input, focus changes.
    virtual void PreFrame() {}
    /// After the FixedUpdate calls of one fixed step.
    virtual void FixedStep() {}
    /// After the routines, before LateUpdate: tweens advance here.
    virtual void PostRoutines() {}
    /// After LateUpdate: draw.
    virtual void Render() {}
    /// After deferred destructions and a requested scene load.
    virtual void EndOfFrame() {}
};

struct EngineConfig {
    uint64_t seed = 1;
};

/// One engine context: clock, objects, scenes, routines, modules, the random source and the platform
/// services. Exactly one is current at a time; the static facades (Time, SceneManager, Random...) and
/// the free functions below act on it. A test makes a fresh one and drops it.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    /// Destroys every object (OnDisable, OnDestroy), then the modules.
    ~Engine();

    static Engine& Current();
    static Engine* TryCurrent();

    // --- The frame ---
    /// Runs one frame on `realDeltaSeconds` of real time: input, fixed steps, starts, Update, routines,
    /// tweens, LateUpdate, render, deferred destructions, scene load.
    void Frame(double realDeltaSeconds);
    bool InFrame() const { return inFrame_; }

    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    RandomSource& random() { return random_; }

    // --- Platform services ---
    /// The data folder holds stored settings and save files; empty until a host sets it.
    const std::string& dataFolder() const { return dataFolder_; }
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    FileSystem& files();
    void SetFileSystem(std::unique_ptr<FileSystem> files);
    StoredSettings& settings();
    void SetSettings(std::unique_ptr<StoredSettings> settings);

    // --- Modules ---
    template <class M, class... Args> M& AddModule(Args&&... args) {
        ENGINE_ASSERT(GetModule<M>() == nullptr, "module added twice");
        auto module = std::make_unique<M>(std::forward<Args>(args)...);
        M& raw = *module;
        modules_.push_back({ModuleKey<M>(), std::move(module)});
        return raw;
    }
    template <class M> M* GetModule() const {
        // Screen sizes, input and the interface ask for their module many times a frame: a pointer compare,
        // where comparing type_info may compare the mangled names.
        const void* key = ModuleKey<M>();
        for (const auto& slot : modules_) {
            if (slot.key == key) {
                return static_cast<M*>(slot.module.get());
            }
        }
        return nullptr;
    }
    template <class M> M& GetOrAddModule() {
        M* found = GetModule<M>();
        return found != nullptr ? *found : AddModule<M>();
    }

    // --- Objects ---
    SceneObject* CreateObject(std::string name, Transform* parent, Scene* scene = nullptr);
    SceneObject* Instantiate(const Template& prefab, Transform* parent = nullptr);
    /// Marks for destruction at the end of this frame, or `delaySeconds` of scaled time later.
    void Destroy(SceneObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    /// Keeps a root object (and its hierarchy) across scene loads.
    void DontDestroyOnLoad(SceneObject* object);
    /// Every live component in creation order.
    std::vector<Component*> components() const;
    size_t ObjectCount() const { return objects_.size(); }
    /// Live components, and destructions still waiting for their delay (what a long run must not pile up).
    size_t ComponentCount() const { return components_.size(); }
    size_t DelayedDestroyCount() const { return delayedDestroys_.size(); }
    std::vector<SceneObject*> RootObjectsOf(const Scene* scene) const;

    /// Components of type T on objects active in the hierarchy (or every one with `includeInactive`),
    /// in creation order, over every loaded scene.
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* component : components_) {
            if (component->dead_ || (!includeInactive && !component->sceneObject().activeInHierarchy())) {
                continue;
            }
            if (auto* match = dynamic_cast<T*>(component)) {
                out.push_back(match);
            }
        }
        return out;
    }

    // --- Scenes ---
    void SetBuildList(std::vector<SceneBuilder> builders) { buildList_ = std::move(builders); }
    const std::vector<SceneBuilder>& buildList() const { return buildList_; }
    void RequestSceneLoad(int buildIndex);
    /// Requests a scene that is not in the build list (build index -1), e.g. a stage file opened directly.
    void RequestSceneLoad(SceneBuilder builder);
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    Event<Scene&>& sceneLoaded() { return sceneLoaded_; }

    // --- Application state ---
    /// Records a focus change; components hear it at the start of the next frame.
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    bool applicationHasFocus() const { return hasFocus_; }
    bool applicationPaused() const { return paused_; }

    /// Holds back Awake/OnEnable of every component added while it lives; they run in creation order when
    /// the outermost batch ends (a scene build, an Instantiate).
    class AwakeBatch {
    public:
        explicit AwakeBatch(Engine& engine) : engine_(engine) { ++engine_.batchDepth_; }
        AwakeBatch(const AwakeBatch&) = delete;
        AwakeBatch& operator=(const AwakeBatch&) = delete;
        ~AwakeBatch() { engine_.EndAwakeBatch(); }

    private:
        Engine& engine_;
    };

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct DelayedDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double when = 0;
    };
    struct ModuleSlot {
        const void* key;
        std::unique_ptr<EngineModule> module;
    };
    /// One address per module type, the same in every translation unit.
    template <class M> static const void* ModuleKey() {
        static const char key = 0;
        return &key;
    }

    // Component lifecycle
    void Register(Component* component);
    void RunAwake(Component* component);
    void RunEnable(Component* component);
    void RunDisable(Component* component);
    void SyncComponents(SceneObject& object);
    void RefreshActive(SceneObject& root);
    void EndAwakeBatch();
    void RunStarts();
    template <class Fn> void Call(Component* component, Fn&& fn, const char* hook);

    // Frame phases
    void RunFixedSteps();
    void RunUpdates(const std::vector<Component*>& list, void (Component::*hook)(), bool Component::*wants,
                    const char* name);
    /// Puts a component that has just been enabled into the hook lists it wants and is not in yet.
    void EnlistHooks(Component* component);
    void EndFrame();
    void ProcessDestroys();
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void PerformSceneLoad();
    void CompactComponents();

    static void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out);

    TimeState time_;
    RoutineScheduler routines_{time_};
    RandomSource random_;

    std::string dataFolder_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<StoredSettings> settings_;

    std::vector<ModuleSlot> modules_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Creation order. The hook lists, also in creation order, hold only enabled components that may still
    // want that hook: a component joins them when enabled and leaves at the next compaction once disabled
    // or once its empty base hook ran, so idle and pooled components cost nothing per frame.
    std::vector<Component*> components_;
    std::vector<Component*> updateList_;
    std::vector<Component*> lateUpdateList_;
    std::vector<Component*> fixedUpdateList_;
    uint64_t nextComponentSerial_ = 0;
    // Counts insertions into the hook lists, so that a walk notices when one happened under it.
    uint64_t hookListInsertions_ = 0;
    bool componentsDirty_ = false; // a hook list holds a component that left it
    bool componentsDied_ = false;  // components_ holds a destroyed component
    // Serials of the components destroyed since the last compaction, so that a few can be taken out of
    // components_ by a search instead of a visit of every component.
    std::vector<uint64_t> diedSerials_;
    // Destroyed objects and components wait here until the lists that point at them are compacted.
    std::vector<std::unique_ptr<SceneObject>> objectGraveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> awakeBatch_;
    int batchDepth_ = 0;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    // The lists of RefreshActive, kept between calls (pooled objects switch hundreds of thousands of times
    // a run); one pair per nesting level, as a callback may switch another object while its own runs.
    struct ActivityScratch {
        std::vector<SceneObject*> subtree;
        std::vector<Ref<SceneObject>> changed;
    };
    std::vector<std::unique_ptr<ActivityScratch>> activityScratch_;
    size_t activityDepth_ = 0;

    std::vector<SceneBuilder> buildList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::optional<int> pendingLoad_;
    std::optional<SceneBuilder> pendingAdHocLoad_;
    Event<Scene&> sceneLoaded_;

    std::optional<bool> pendingFocus_;
    std::optional<bool> pendingPause_;
    bool hasFocus_ = true;
    bool paused_ = false;
    bool inFrame_ = false;
};

// --- Free functions on the current context, with the component engine's names ---

/// Marks an object (with its children and components) for destruction at the end of the frame.
void Destroy(SceneObject* object, float delaySeconds = 0);
void Destroy(Component* component, float delaySeconds = 0);
void DontDestroyOnLoad(SceneObject* object);
SceneObject* Instantiate(const Template& prefab, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}

template <class T> T* FindObjectOfType(bool includeInactive = false) {
    auto found = Engine::Current().FindObjectsOfType<T>(includeInactive);
    return found.empty() ? nullptr : found.front();
}

} // namespace engine
