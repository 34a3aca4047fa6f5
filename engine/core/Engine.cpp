/*
 * Runs the game: it owns the objects and scenes, advances time and calls the component hooks in a
 * fixed order. Frame goes from starts through fixed steps, updates, routines and late updates to
 * rendering, and EndFrame then carries out the destruction and scene loads asked for meanwhile.
 * Callbacks may create, enable or destroy at nearly every point, so removal is deferred: dead
 * things are marked, held in graveyards and freed by CompactComponents once no hook list is being
 * walked. Creation serials keep the component lists in order, and weak Refs are used wherever a
 * callback could destroy what is still to be visited.
 */
#include "engine/core/Engine.h"

#include "engine/files/RealFileSystem.h"
#include "engine/files/WriteBehindFileSystem.h"
#include "engine/log/Log.h"
#include "engine/settings/MemorySettingsBackend.h"
#include "engine/settings/StoredSettings.h"

#include <algorithm>

namespace engine {

namespace {
// Set by the constructor and cleared by the destructor; the free functions at the end reach the
// engine through it.
Engine* current = nullptr;
// Accumulated frame times may land a hair below a fixed-step boundary that was meant to be reached.
constexpr double STEP_SLACK = 1e-9;
} // namespace

// --- Context ---

Engine::Engine(EngineConfig config)
    : random_(config.seed), files_(std::make_unique<RealFileSystem>()),
      settings_(std::make_unique<StoredSettings>(std::make_unique<MemorySettingsBackend>())),
      activeScene_(std::make_unique<Scene>(*this, "Untitled", -1)),
      persistentScene_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)) {
    ENGINE_ASSERT(current == nullptr, "only one engine context may be current at a time");
    current = this;
}

Engine::~Engine() {
    // Everything goes with callbacks, as a scene unload would; kept objects included.
    std::vector<SceneObject*> roots;
    for (const auto& object : objects_) {
        if (object->transform().parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    // Held as Refs because an OnDestroy handler may take another root with it.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& root : refs) {
        if (root) {
            DestroyObjectNow(*root);
        }
    }
    // Catches what is still registered after the roots are gone, such as objects created by
    // OnDestroy handlers.
    while (!objects_.empty()) {
        DestroyObjectNow(*objects_.back());
    }
    routines_.CollectStopped();
    CompactComponents();
    // Modules outlive the objects so that OnDisable and OnDestroy can still use them, and current
    // is cleared last so that Engine::Current() works in those callbacks.
    modules_.clear();
    current = nullptr;
}

Engine& Engine::Current() {
    ENGINE_ASSERT(current != nullptr, "no engine context is current");
    return *current;
}

Engine* Engine::TryCurrent() {
    return current;
}

FileSystem& Engine::files() {
    return *files_;
}
void Engine::SetFileSystem(std::unique_ptr<FileSystem> files) {
    // The old file system is destroyed here, so a reference taken earlier from files() no longer
    // holds.
    files_ = std::move(files);
}
StoredSettings& Engine::settings() {
    return *settings_;
}
void Engine::SetSettings(std::unique_ptr<StoredSettings> settings) {
    settings_ = std::move(settings);
}

// --- The frame ---

void Engine::Frame(double realDeltaSeconds) {
    ENGINE_ASSERT(!inFrame_, "Frame called from inside a frame");
    inFrame_ = true;
    if (pendingLoad_) {
        PerformSceneLoad(); // asked between frames: the scene is there for this frame
    }

    // A negative interval counts as zero and a long one is cut. With a maximum of 0.1, a stall of
    // 2 seconds moves game time by 0.1 at normal scale, while realtimeSinceStartup gains the full
    // 2.
    const double interval = std::clamp(realDeltaSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(interval);
    time_.deltaTime = static_cast<float>(interval * time_.timeScale);
    time_.time += interval * time_.timeScale;
    time_.unscaledTime += interval;
    time_.realtimeSinceStartup += std::max(0.0, realDeltaSeconds);

    for (auto& slot : modules_) {
        slot.module->PreFrame();
    }
    if (pendingFocus_ || pendingPause_) {
        // Both are taken out before the handlers run, so a change reported from inside a handler
        // is kept for the next frame.
        const std::optional<bool> focus = std::exchange(pendingFocus_, std::nullopt);
        const std::optional<bool> pause = std::exchange(pendingPause_, std::nullopt);
        // Components created by the handlers are appended past this count and are not told of the
        // change.
        const size_t count = components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* component = components_[i];
            if (!component->enabledCalled_) {
                continue;
            }
            if (focus) {
                Call(
                    component, [&] { component->OnApplicationFocus(*focus); }, "OnApplicationFocus");
            }
            if (pause) {
                Call(
                    component, [&] { component->OnApplicationPause(*pause); }, "OnApplicationPause");
            }
        }
        // A suspended app may be killed without another frame: what the pause handlers saved is on the disk
        // before the frame goes on, as it was when saves were written inside the frame.
        if (pause && *pause) {
            if (auto* behind = dynamic_cast<WriteBehindFileSystem*>(files_.get())) {
                behind->Flush();
            }
        }
    }

    // Starts run before the fixed steps so that a new component can take part in them, and again
    // afterwards for components that the steps created or enabled.
    RunStarts();
    RunFixedSteps();
    RunStarts();
    RunUpdates(updateList_, &Component::Update, &Component::wantsUpdate_, "Update");
    // Routines resume between Update and LateUpdate, so they see this frame's updates and
    // LateUpdate sees what they did.
    routines_.ResumeDue();
    for (auto& slot : modules_) {
        slot.module->PostRoutines();
    }
    RunUpdates(lateUpdateList_, &Component::LateUpdate, &Component::wantsLateUpdate_, "LateUpdate");
    for (auto& slot : modules_) {
        slot.module->Render();
    }
    EndFrame();
    inFrame_ = false;
}

template <class Fn> void Engine::Call(Component* component, Fn&& fn, const char* hook) {
    // A failing component costs its own callback, never the frame: the error is logged and play goes on.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("{}.{} failed: {}", TypeNameOf(*component), hook, e.what());
    } catch (...) {
        Log::Error("{}.{} failed with an unknown exception", TypeNameOf(*component), hook);
    }
}

void Engine::RunFixedSteps() {
    // While time stands still no step runs, not even one that a shortened fixedDeltaTime would
    // make due.
    if (time_.timeScale <= 0) {
        return;
    }
    // From fixedTime 0 with steps of 0.02, a time of 0.05 gives two steps, to 0.02 and 0.04; the
    // remaining 0.01 counts towards the next frame. The slack keeps rounding from putting off a
    // step that is exactly due.
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + STEP_SLACK) {
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        RunUpdates(fixedUpdateList_, &Component::FixedUpdate, &Component::wantsFixedUpdate_, "FixedUpdate");
        for (auto& slot : modules_) {
            slot.module->FixedStep();
        }
        time_.inFixedStep = false;
    }
}

void Engine::RunUpdates(const std::vector<Component*>& list, void (Component::*hook)(),
                        bool Component::*wants, const char* name) {
    // Careful: callbacks may enable components, which inserts them into the list being walked (in creation
    // order, anywhere). The walk goes by creation serial: it calls those after the current one that
    // existed when it began, as a walk over every component would; components created meanwhile start next
    // frame. Entries only leave the lists at compaction, never during a walk.
    const uint64_t bound = nextComponentSerial_;
    size_t i = 0;
    while (i < list.size()) {
        Component* component = list[i];
        const uint64_t serial = component->serial_;
        if (serial >= bound) {
            break;
        }
        // An insertion before the current entry shifts it. If 7 in the list 3, 7, 9 enables 5, the
        // list becomes 3, 5, 7, 9 and the next index would call 7 again; searching for the first
        // serial above 7 goes on with 9 and leaves 5 for the next walk.
        const uint64_t insertions = hookListInsertions_;
        // enabledCalled_ means awake, enabled and active in the hierarchy; a destroyed one has it off.
        if (component->enabledCalled_ && component->started_ && component->*wants) {
            Call(
                component, [&] { (component->*hook)(); }, name);
            if (!(component->*wants)) {
                componentsDirty_ = true; // it has no such hook: drop it from the list at the end of the frame
            }
        }
        if (hookListInsertions_ == insertions) {
            ++i;
        } else {
            i = static_cast<size_t>(
                std::upper_bound(list.begin(), list.end(), serial,
                                 [](uint64_t s, const Component* c) { return s < c->serial_; }) -
                list.begin());
        }
    }
}

// Adds the component to the hook lists it wants, keeping them sorted by serial as RunUpdates
// needs. The member flags prevent a second entry when a component is disabled and enabled again
// before compaction has removed its first one.
void Engine::EnlistHooks(Component* component) {
    const auto enlist = [&](std::vector<Component*>& list, bool Component::*member, bool Component::*wants) {
        if (component->*member || !(component->*wants)) {
            return;
        }
        component->*member = true;
        // Tells a walk in progress that its index may be stale.
        ++hookListInsertions_;
        // Newly created components go at the end; a re-enabled one returns to its place in creation order.
        if (list.empty() || list.back()->serial_ < component->serial_) {
            list.push_back(component);
            return;
        }
        const auto at = std::upper_bound(list.begin(), list.end(), component->serial_,
                                         [](uint64_t s, const Component* c) { return s < c->serial_; });
        list.insert(at, component);
    };
    enlist(updateList_, &Component::inUpdateList_, &Component::wantsUpdate_);
    enlist(lateUpdateList_, &Component::inLateUpdateList_, &Component::wantsLateUpdate_);
    enlist(fixedUpdateList_, &Component::inFixedUpdateList_, &Component::wantsFixedUpdate_);
}

void Engine::RunStarts() {
    // Starts may create components whose Start is due in the same pass.
    while (!startQueue_.empty()) {
        // The queue is moved out because Start may enable or create components, which append to
        // startQueue_; the outer loop picks those up in another round.
        std::vector<Ref<Component>> queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& ref : queue) {
            Component* component = ref.Get();
            if (component == nullptr) {
                continue;
            }
            component->queuedForStart_ = false;
            if (component->started_ || !component->isActiveAndEnabled()) {
                continue; // it queues again when next enabled
            }
            // Set before the call, so a Start that disables and re-enables its own component does
            // not queue it a second time.
            component->started_ = true;
            Call(
                component, [&] { component->Start(); }, "Start");
        }
    }
}

// The order matters: delayed requests that are due join the ordinary queues, the queues are
// drained, and dead components leave the lists. Only then may a scene load replace the scene, and
// the modules see the result last.
void Engine::EndFrame() {
    if (!delayedDestroys_.empty()) {
        std::vector<DelayedDestroy> due;
        std::erase_if(delayedDestroys_, [&](DelayedDestroy& pending) {
            // The delay counts in scaled game time: asked at 1.0 with a delay of 0.5, the object
            // goes at the end of the first frame whose time reaches 1.5, and stopping time
            // postpones it.
            if (time_.time + STEP_SLACK < pending.when) {
                return false;
            }
            due.push_back(std::move(pending));
            return true;
        });
        for (auto& pending : due) {
            // An entry fills one of the two Refs, and that one is empty too if its target died
            // before the delay ran out.
            if (pending.object) {
                Destroy(pending.object.Get());
            }
            if (pending.component) {
                Destroy(pending.component.Get());
            }
        }
    }
    ProcessDestroys();
    routines_.CollectStopped();
    CompactComponents();
    if (pendingLoad_) {
        PerformSceneLoad();
    }
    for (auto& slot : modules_) {
        slot.module->EndOfFrame();
    }
}

// --- Component lifecycle ---

void Engine::Register(Component* component) {
    // Serials only grow and components are appended, so components_ stays sorted by serial;
    // CompactComponents searches it on that basis. Awake runs inside this call unless a batch is
    // open or the object is inactive.
    component->serial_ = nextComponentSerial_++;
    components_.push_back(component);
    if (batchDepth_ > 0) {
        awakeBatch_.emplace_back(component);
    } else if (component->object_->activeInHierarchy_) {
        RunAwake(component);
    }
}

void Engine::RunAwake(Component* component) {
    // Marked before the call, so that an activity change made by Awake itself does not wake the
    // component twice.
    component->awoken_ = true;
    Call(
        component, [&] { component->Awake(); }, "Awake");
    // Awake may have disabled, deactivated or destroyed its own component, so the state is read
    // again before OnEnable.
    if (component->IsAlive() && component->enabled_ && component->object_->activeInHierarchy_ &&
        !component->destroyRequested_) {
        RunEnable(component);
    }
}

// Pairs OnEnable with RunDisable through enabledCalled_: repeated calls do nothing. Start is
// queued on the first enabling and not again once it has run.
void Engine::RunEnable(Component* component) {
    if (component->enabledCalled_) {
        return;
    }
    component->enabledCalled_ = true;
    EnlistHooks(component);
    Call(
        component, [&] { component->OnEnable(); }, "OnEnable");
    if (!component->started_ && !component->queuedForStart_) {
        component->queuedForStart_ = true;
        startQueue_.emplace_back(component);
    }
}

void Engine::RunDisable(Component* component) {
    if (!component->enabledCalled_) {
        return;
    }
    // The entry stays in the hook lists for now, since erasing it could upset a walk; the walks
    // skip it by this flag.
    component->enabledCalled_ = false;
    componentsDirty_ = true; // it leaves the hook lists at the next compaction
    Call(
        component, [&] { component->OnDisable(); }, "OnDisable");
}

void Engine::SyncComponents(SceneObject& object) {
    // Brings every component's enabled state in line with the object's current activity. Callbacks can
    // change that activity again; each step reads it afresh, so the last change wins.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* component = object.components_[i].get();
        if (batchDepth_ > 0 && !component->awoken_) {
            continue; // its batch wakes it
        }
        if (object.activeInHierarchy_) {
            if (!component->awoken_) {
                RunAwake(component);
            } else if (component->enabled_) {
                RunEnable(component);
            }
        } else {
            RunDisable(component);
            routines_.StopAll(component);
        }
    }
}

// Lists parents before their children. RefreshActive depends on this order, and DestroyObjectNow
// walks it backwards.
void Engine::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform_.children()) {
        CollectSubtree(child->sceneObject(), out);
    }
}

// Recomputes activity for a whole subtree, then runs callbacks for the objects that changed. The
// flags are all set first, so an OnEnable or OnDisable that looks at a relative in the subtree
// finds its new state. Callbacks may lead back here, hence one scratch pair for each nesting
// depth.
void Engine::RefreshActive(SceneObject& root) {
    if (activityDepth_ == activityScratch_.size()) {
        activityScratch_.push_back(std::make_unique<ActivityScratch>());
    }
    // Unique pointers: a nested call may grow the list while this level uses its pair.
    ActivityScratch& scratch = *activityScratch_[activityDepth_++];
    struct Level {
        size_t& depth;
        ActivityScratch& scratch;
        // Runs on leaving the function, by exception too. Clearing keeps the vectors' capacity for
        // the next call at this depth.
        ~Level() {
            scratch.subtree.clear();
            scratch.changed.clear();
            --depth;
        }
    } level{activityDepth_, scratch};
    std::vector<SceneObject*>& subtree = scratch.subtree;
    std::vector<Ref<SceneObject>>& changed = scratch.changed;
    CollectSubtree(root, subtree);
    for (SceneObject* object : subtree) {
        const Transform* parent = object->transform_.parent();
        // The parent's flag is already up to date because parents come first: switching off the
        // root also turns off a child whose own activeSelf_ is still true.
        const bool active =
            object->activeSelf_ && (parent == nullptr || parent->sceneObject().activeInHierarchy_);
        if (active != object->activeInHierarchy_) {
            object->activeInHierarchy_ = active;
            changed.emplace_back(object);
        }
    }
    for (auto& object : changed) {
        if (object) {
            SyncComponents(*object);
        }
    }
}

// Only the outermost batch wakes its components. In the Instantiate overload that takes a pose,
// closing the inner batch lowers the depth from 2 to 1 and returns, so Awake waits until the pose
// is set.
void Engine::EndAwakeBatch() {
    if (--batchDepth_ > 0) {
        return;
    }
    // The depth is zero by now, so components created by these Awake calls on active objects wake
    // at once in Register instead of joining the list.
    std::vector<Ref<Component>> batch = std::move(awakeBatch_);
    awakeBatch_.clear();
    for (auto& ref : batch) {
        Component* component = ref.Get();
        if (component == nullptr || component->awoken_ || component->destroyRequested_ ||
            !component->object_->activeInHierarchy_) {
            continue; // an inactive object wakes at its first activation
        }
        RunAwake(component);
    }
}

// --- Objects ---

SceneObject* Engine::CreateObject(std::string name, Transform* parent, Scene* scene) {
    if (scene == nullptr) {
        scene = parent != nullptr ? parent->sceneObject().scene() : activeScene_.get();
    }
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), scene));
    SceneObject* raw = object.get();
    raw->registryIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    if (parent != nullptr) {
        raw->transform_.SetParent(parent, false);
    }
    return raw;
}

// Components added by the template wake together once it is built. If build throws a
// std::exception, the error is logged and the caller gets the partly built object, not null.
SceneObject* Engine::Instantiate(const Template& prefab, Transform* parent) {
    AwakeBatch batch(*this);
    SceneObject* object = CreateObject(prefab.name, parent);
    if (prefab.build) {
        try {
            prefab.build(*object);
        } catch (const std::exception& e) {
            Log::Error("Template '{}' failed to build: {}", prefab.name, e.what());
        }
    }
    return object;
}

void Engine::Destroy(SceneObject* object, float delaySeconds) {
    if (object == nullptr || object->destroyRequested_) {
        return;
    }
    // A delayed request does not mark the object, so an immediate Destroy still works in the
    // meantime and the delayed entry then finds nothing.
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({Ref<SceneObject>(object), nullptr, time_.time + delaySeconds});
        return;
    }
    // The object stays alive and in use until ProcessDestroys; the mark makes further requests do
    // nothing.
    object->destroyRequested_ = true;
    destroyQueue_.emplace_back(object);
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (component == nullptr || component->destroyRequested_) {
        return;
    }
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({nullptr, Ref<Component>(component), time_.time + delaySeconds});
        return;
    }
    component->destroyRequested_ = true;
    componentDestroyQueue_.emplace_back(component);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (object == nullptr) {
        return;
    }
    if (object->transform_.parent() != nullptr) {
        Log::Warning("DontDestroyOnLoad only works for root objects ('{}' has a parent)", object->name());
        return;
    }
    std::vector<SceneObject*> subtree;
    CollectSubtree(*object, subtree);
    for (SceneObject* member : subtree) {
        // PerformSceneLoad destroys only the roots of the active scene, so belonging to the
        // persistent scene is what spares the object.
        member->scene_ = persistentScene_.get();
    }
}

std::vector<SceneObject*> Engine::RootObjectsOf(const Scene* scene) const {
    std::vector<SceneObject*> roots;
    for (const auto& object : objects_) {
        if (object->scene_ == scene && object->transform_.parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    // The registry reorders on removal; callers expect creation order, which component order keeps.
    std::stable_sort(roots.begin(), roots.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->creationSerial_ < b->creationSerial_;
    });
    return roots;
}

void Engine::ProcessDestroys() {
    // Careful: OnDestroy handlers may destroy more, which appends to the queues being drained.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Queued components go before queued objects in a round, and Refs skip those that an
        // earlier destruction already took.
        std::vector<Ref<Component>> components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& component : components) {
            if (component) {
                DestroyComponentNow(*component);
            }
        }
        std::vector<Ref<SceneObject>> objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& object : objects) {
            if (object) {
                DestroyObjectNow(*object);
            }
        }
    }
}

// Destroys a subtree in three passes: disable everything, call OnDestroy, then mark dead and
// unregister. The passes are separate so that OnDestroy can still reach the other objects of the
// subtree, already disabled but not yet dead.
void Engine::DestroyObjectNow(SceneObject& root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    for (SceneObject* object : subtree) {
        object->destroyRequested_ = true;
        for (auto& component : object->components_) {
            component->destroyRequested_ = true;
            RunDisable(component.get());
            routines_.StopAll(component.get());
        }
    }
    for (SceneObject* object : subtree) {
        for (size_t i = 0; i < object->components_.size(); ++i) {
            Component* component = object->components_[i].get();
            // A component that was never woken gets no OnDestroy either.
            if (component->awoken_) {
                Call(
                    component, [&] { component->OnDestroy(); }, "OnDestroy");
            }
        }
    }
    // An OnDestroy may have started routines or re-parented; the collected subtree goes regardless.
    root.transform_.DetachFromParent();
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* object = *it;
        for (auto& component : object->components_) {
            routines_.StopAll(component.get());
            component->dead_ = true;
            component->MarkDead();
            diedSerials_.push_back(component->serial_);
        }
        object->transform_.MarkDead();
        object->MarkDead();
        object->transform_.parent_ = nullptr;
        object->transform_.children_.clear();
        const size_t index = object->registryIndex_;
        // Memory is kept in the graveyard until CompactComponents, because the object's own
        // callback may still be on the stack and the component lists still hold raw pointers into
        // it.
        objectGraveyard_.push_back(std::move(objects_[index]));
        // The last object fills the gap: removing index 1 of five moves index 4 there and updates
        // its registryIndex_. This is cheap but breaks creation order, which RootObjectsOf
        // restores by sorting.
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->registryIndex_ = index;
        }
        objects_.pop_back();
    }
    componentsDirty_ = true;
    componentsDied_ = true;
}

// Follows the same steps as DestroyObjectNow for a single component, whose object lives on.
// Routines are stopped twice because OnDestroy may start new ones.
void Engine::DestroyComponentNow(Component& component) {
    component.destroyRequested_ = true;
    RunDisable(&component);
    routines_.StopAll(&component);
    if (component.awoken_) {
        Call(
            &component, [&] { component.OnDestroy(); }, "OnDestroy");
    }
    routines_.StopAll(&component);
    component.dead_ = true;
    component.MarkDead();
    diedSerials_.push_back(component.serial_);
    auto& list = component.object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &component) {
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
    componentsDirty_ = true;
    componentsDied_ = true;
}

// Removes dead components from components_, then disabled and dead ones from the hook lists, and
// frees the graveyards last, when those lists no longer point into them. It must not run during a
// walk over the lists.
void Engine::CompactComponents() {
    if (componentsDied_) {
        componentsDied_ = false;
        // components_ is in serial order. A few dead ones are found by their serials; a visit of every
        // component (each a cache miss in a city of thousands) is only worth it when many died at once.
        if (diedSerials_.size() * 64 < components_.size()) {
            std::sort(diedSerials_.begin(), diedSerials_.end());
            // The entries after the first dead one move down once, past all the dead ones together.
            auto write = components_.end();
            auto read = components_.begin();
            for (const uint64_t serial : diedSerials_) {
                const auto at =
                    std::lower_bound(read, components_.end(), serial,
                                     [](const Component* c, uint64_t s) { return c->serial_ < s; });
                if (at == components_.end() || (*at)->serial_ != serial || !(*at)->dead_) {
                    continue;
                }
                // For serials 1 to 6 with 2 and 5 dead, the first find only sets write to the
                // place of 2. The second moves 3 and 4 down by one, and the last move below puts 6
                // behind them, leaving 1, 3, 4, 6.
                write = write == components_.end() ? at : std::move(read, at, write);
                read = at + 1;
            }
            if (write != components_.end()) {
                write = std::move(read, components_.end(), write);
                components_.erase(write, components_.end());
            }
        } else {
            std::erase_if(components_, [](const Component* c) { return c->dead_; });
        }
        diedSerials_.clear();
    }
    if (componentsDirty_) {
        componentsDirty_ = false;
        const auto compact = [](std::vector<Component*>& list, bool Component::*member,
                                bool Component::*wants) {
            std::erase_if(list, [&](Component* c) {
                if (!c->dead_ && c->enabledCalled_ && c->*wants) {
                    return false;
                }
                // Clearing the flag lets EnlistHooks add the component again when it is next
                // enabled.
                c->*member = false;
                return true;
            });
        };
        compact(updateList_, &Component::inUpdateList_, &Component::wantsUpdate_);
        compact(lateUpdateList_, &Component::inLateUpdateList_, &Component::wantsLateUpdate_);
        compact(fixedUpdateList_, &Component::inFixedUpdateList_, &Component::wantsFixedUpdate_);
    }
    componentGraveyard_.clear();
    objectGraveyard_.clear();
}

std::vector<Component*> Engine::components() const {
    std::vector<Component*> live;
    live.reserve(components_.size());
    for (Component* component : components_) {
        // Dead components stay in components_ until compaction, so they are filtered out here.
        if (!component->dead_) {
            live.push_back(component);
        }
    }
    return live;
}

// --- Scenes ---

void Engine::RequestSceneLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                   buildList_.size());
        return;
    }
    pendingLoad_ = buildIndex;
    pendingAdHocLoad_.reset();
}

void Engine::RequestSceneLoad(SceneBuilder builder) {
    pendingAdHocLoad_ = std::move(builder);
    // An index of -1 tells PerformSceneLoad to use the builder stored above instead of the build
    // list.
    pendingLoad_ = -1;
}

void Engine::PerformSceneLoad() {
    const int index = *pendingLoad_;
    pendingLoad_.reset();
    std::vector<Ref<SceneObject>> roots;
    for (SceneObject* root : RootObjectsOf(activeScene_.get())) {
        roots.emplace_back(root);
    }
    for (auto& root : roots) {
        if (root) {
            DestroyObjectNow(*root);
        }
    }
    // Objects queued for destruction by the old scene's handlers go now too, before the new scene
    // is built.
    ProcessDestroys();
    routines_.CollectStopped();
    CompactComponents();

    const SceneBuilder builder = index >= 0 ? buildList_[index] : std::move(*pendingAdHocLoad_);
    pendingAdHocLoad_.reset();
    // Replacing the pointer frees the old scene. Its objects are destroyed first because they
    // refer to it by plain pointer.
    activeScene_ = std::make_unique<Scene>(*this, builder.name, index);
    {
        // The batch closes with this block, so the Awake calls see the fully built scene and are
        // done before sceneLoaded_ is invoked. A build that throws a std::exception leaves the
        // scene with whatever it had made so far.
        AwakeBatch batch(*this);
        try {
            if (builder.build) {
                builder.build(*activeScene_);
            }
        } catch (const std::exception& e) {
            Log::Error("Scene '{}' failed to build: {}", builder.name, e.what());
        }
    }
    sceneLoaded_.Invoke(*activeScene_);
}

// --- Application state ---

void Engine::SetApplicationFocus(bool hasFocus) {
    // Only changes are recorded, and the last one before a frame counts: focus lost and regained
    // between two frames reaches the components as a single true.
    if (hasFocus != hasFocus_) {
        hasFocus_ = hasFocus;
        pendingFocus_ = hasFocus;
    }
}

void Engine::SetApplicationPause(bool paused) {
    if (paused != paused_) {
        paused_ = paused;
        pendingPause_ = paused;
    }
}

// --- Free functions ---

void Destroy(SceneObject* object, float delaySeconds) {
    Engine::Current().Destroy(object, delaySeconds);
}
void Destroy(Component* component, float delaySeconds) {
    Engine::Current().Destroy(component, delaySeconds);
}
void DontDestroyOnLoad(SceneObject* object) {
    Engine::Current().DontDestroyOnLoad(object);
}
SceneObject* Instantiate(const Template& prefab, Transform* parent) {
    return Engine::Current().Instantiate(prefab, parent);
}
SceneObject* Instantiate(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    Engine& engine = Engine::Current();
    Engine::AwakeBatch batch(engine); // the pose is set before Awake, as a template's own values would be
    SceneObject* object = engine.Instantiate(prefab, parent);
    object->transform().SetPositionAndRotation(position, rotation);
    return object;
}

} // namespace engine
