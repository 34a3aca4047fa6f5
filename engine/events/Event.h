#pragma once

#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>

namespace engine {

/// Identifies one subscription to an event, for Unsubscribe.
using SubscriptionId = uint64_t;

/// Synchronous multicast event: handlers run in subscription order, on the caller's stack.
///
/// Changes during an invoke are safe: a handler subscribed during an invoke runs from the next invoke on;
/// a handler unsubscribed during an invoke is skipped at once. A subscription bound to an owner object
/// (a component) is dropped when that owner is destroyed, so a long-lived event never calls into a
/// destroyed scene.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        for (Entry& entry : entries_) {
            ReleaseOwner(entry);
        }
    }

    /// Adds a free handler; it lives until unsubscribed or the event goes.
    SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), nullptr, {}); }

    /// Adds a handler bound to `owner`: dropped when the owner is destroyed.
    SubscriptionId Subscribe(const Object* owner, Handler handler) {
        return Add(std::move(handler), owner, {});
    }

    /// Adds `owner->method` as a handler bound to the owner; Unsubscribe(owner, method) removes it.
    template <class C> SubscriptionId Subscribe(C* owner, void (C::*method)(Args...)) {
        return Add([owner, method](Args... args) { (owner->*method)(args...); }, owner, MethodKey(method));
    }

    /// Removes one subscription; unknown ids are ignored.
    void Unsubscribe(SubscriptionId id) {
        for (Entry& entry : entries_) {
            if (entry.id == id && !entry.removed) {
                Remove(entry);
            }
        }
        Compact();
    }

    /// Removes every subscription of `owner->method` (the C# `event -= handler`).
    template <class C> void Unsubscribe(C* owner, void (C::*method)(Args...)) {
        const Key key = MethodKey(method);
        for (Entry& entry : entries_) {
            if (!entry.removed && entry.owner == owner && entry.hasKey && entry.key == key) {
                Remove(entry);
            }
        }
        Compact();
    }

    /// Removes every subscription bound to `owner`.
    void UnsubscribeAll(const Object* owner) {
        for (Entry& entry : entries_) {
            if (!entry.removed && entry.owner == owner) {
                Remove(entry);
            }
        }
        Compact();
    }

    /// Calls every live handler in subscription order.
    void Invoke(Args... args) {
        // Careful: handlers may subscribe (which appends; a deque keeps the walked entries in place) or
        // unsubscribe (which only marks) while this walks the list, so it goes by index up to the size
        // it started with and compacts only when the outermost invoke ends.
        const size_t count = entries_.size();
        ++depth_;
        struct DepthGuard {
            Event* event;
            ~DepthGuard() {
                if (--event->depth_ == 0) {
                    event->Compact();
                }
            }
        } guard{this};
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].removed) {
                continue;
            }
            if (entries_[i].ownerLife != nullptr && !entries_[i].ownerLife->alive) {
                Remove(entries_[i]);
                continue;
            }
            entries_[i].handler(args...);
        }
    }

    void operator()(Args... args) { Invoke(args...); }

    /// Number of live subscriptions (owners destroyed since the last invoke still count until then).
    size_t Count() const {
        size_t n = 0;
        for (const Entry& entry : entries_) {
            n += entry.removed ? 0 : 1;
        }
        return n;
    }

    /// Removes every subscription.
    void Clear() {
        for (Entry& entry : entries_) {
            if (!entry.removed) {
                Remove(entry);
            }
        }
        Compact();
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        SubscriptionId id = 0;
        Handler handler;
        const Object* owner = nullptr;
        Liveness* ownerLife = nullptr;
        Key key{};
        bool hasKey = false;
        bool removed = false;
    };

    template <class M> static Key MethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member function pointer larger than expected");
        Key key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    SubscriptionId Add(Handler handler, const Object* owner, const Key& key) {
        Entry entry;
        entry.id = ++lastId_;
        entry.handler = std::move(handler);
        entry.owner = owner;
        if (owner != nullptr && owner->liveness() != nullptr) {
            entry.ownerLife = owner->liveness();
            entry.ownerLife->Retain();
        }
        entry.key = key;
        entry.hasKey = key != Key{};
        entries_.push_back(std::move(entry));
        return entries_.back().id;
    }

    void Remove(Entry& entry) {
        entry.removed = true;
        if (depth_ == 0) {
            entry.handler = nullptr;
        }
        ReleaseOwner(entry);
    }

    static void ReleaseOwner(Entry& entry) {
        if (entry.ownerLife != nullptr) {
            entry.ownerLife->Release();
            entry.ownerLife = nullptr;
        }
    }

    void Compact() {
        if (depth_ != 0) {
            return;
        }
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
    }

    std::deque<Entry> entries_;
    SubscriptionId lastId_ = 0;
    int depth_ = 0;
};

} // namespace engine
