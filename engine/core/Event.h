#pragma once
// Event<Args...>: a static multicast event (C#-style). Handlers run in the order they were added.
//
//   token = SomeClass::OnThing += [](int v) { ... };      // remove with  SomeClass::OnThing -= token;
//   SomeClass::OnThing += eng::Bind(this, &Me::Handle);   // remove with  SomeClass::OnThing -=
//   eng::Bind(this, &Me::Handle);
//
// Removal by identity (an object and member function, or a free function) removes the most recently added
// matching handler; removing an absent one is harmless. Adding or removing during a raise is safe: handlers
// added during a raise wait for the next one, removed ones are skipped. A member handler on an engine object
// that has been destroyed is skipped. An exception from a handler propagates to whoever raised the event.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

using EventToken = int;

namespace detail {
EventToken NextEventToken();

// Who a handler is, for removal by identity. Empty for anonymous callables.
struct HandlerIdentity {
    const void* object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    bool set = false;
    friend bool operator==(const HandlerIdentity& a, const HandlerIdentity& b) {
        return a.set && b.set && a.object == b.object && a.method == b.method;
    }
};

template <class M>
HandlerIdentity MakeIdentity(const void* object, M method) {
    static_assert(sizeof(M) <= 2 * sizeof(void*), "unexpected member-function pointer size");
    HandlerIdentity id;
    id.object = object;
    std::memcpy(id.method.data(), &method, sizeof(M));
    id.set = true;
    return id;
}
}  // namespace detail

// A handler with an optional identity.
template <class... Args>
class Delegate {
public:
    // An anonymous callable (lambda, std::function); remove it through the token += returns.
    template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Delegate> &&
             !std::is_pointer_v<std::decay_t<F>>) Delegate(F&& f)
        : fn_(std::forward<F>(f)) {}
    // A free function; its address is its identity.
    Delegate(void (*f)(Args...)) : fn_(f), identity_(detail::MakeIdentity(nullptr, f)) {}

    template <class C, class M>
    static Delegate Member(C* object, M method) {
        Delegate d{[object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); }};
        d.identity_ = detail::MakeIdentity(object, method);
        if constexpr (std::is_base_of_v<Object, C>) d.guard_ = RefBase(static_cast<const Object*>(object));
        d.guarded_ = std::is_base_of_v<Object, C>;
        return d;
    }

    const detail::HandlerIdentity& identity() const { return identity_; }
    // False when the handler's object has been destroyed.
    bool alive() const { return !guarded_ || guard_.alive(); }
    void operator()(Args... args) const { fn_(std::forward<Args>(args)...); }

private:
    std::function<void(Args...)> fn_;
    detail::HandlerIdentity identity_;
    RefBase guard_;
    bool guarded_ = false;
};

// eng::Bind(this, &Class::Method) — a handler that can be removed by the same expression.
template <class C, class R, class... Params>
auto Bind(C* object, R (C::*method)(Params...)) {
    return Delegate<Params...>::Member(object, method);
}
template <class C, class R, class... Params>
auto Bind(const C* object, R (C::*method)(Params...) const) {
    return Delegate<Params...>::Member(object, method);
}

template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    EventToken operator+=(Handler handler) { return Add(std::move(handler)); }
    void operator-=(EventToken token) { Remove(token); }
    void operator-=(const Handler& handler) { Remove(handler); }

    EventToken Add(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{std::move(handler), detail::NextEventToken(), false});
        entries_.push_back(entry);
        return entry->token;
    }
    void Remove(EventToken token) {
        Erase([&](const Entry& e) { return e.token == token; });
    }
    void Remove(const Handler& handler) {
        Erase([&](const Entry& e) { return e.handler.identity() == handler.identity(); });
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;  // handlers may add or remove handlers
        for (const auto& entry : snapshot) {
            if (entry->removed || !entry->handler.alive()) continue;
            entry->handler(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    size_t Count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        Handler handler;
        EventToken token;
        bool removed;
    };

    template <class Pred>
    void Erase(Pred pred) {
        // The most recently added match goes, as with C# delegates.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (pred(**it)) {
                (*it)->removed = true;
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace eng
