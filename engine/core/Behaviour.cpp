/*
 * Implements enable switching, routine starts and timed invokes for behaviours. Routine calls are
 * forwarded to the routines namespace, while invokes live in one list here that all behaviours
 * share: Invoke and InvokeRepeating add entries, the cancel calls mark them, and RunDue calls
 * those that are due and then erases the dead ones. Names reach code through the virtual
 * FindMethod and FindRoutine, which find nothing unless a subclass overrides them.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before waking, or while waking is suspended, only the flag changes and no callback runs.
    if (ObjectAccess::IsDestroyed(this) || !IsAwake() || World().wakeSuspended > 0) return;
    // enableCalled records an OnEnable that has had no OnDisable yet, which keeps the two paired.
    // It is flipped before the callback, so a SetEnabled(false) made inside OnEnable still runs
    // OnDisable.
    bool& enableCalled = ObjectAccess::EnableCalled(this);
    if (value) {
        if (!enableCalled && gameObject()->activeInHierarchy()) {
            enableCalled = true;
            RunGuarded(*this, "OnEnable", [&] { OnEnable(); });
        }
    } else if (enableCalled) {
        enableCalled = false;
        RunGuarded(*this, "OnDisable", [&] { OnDisable(); });
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return routines::Start(this, std::move(routine), {});
}

RoutineHandle Behaviour::StartRoutine(std::string_view name) {
    std::function<Routine()> factory = FindRoutine(name);
    if (!factory) {
        Log::Error(fmt::format("{} has no routine named '{}' to start", TypeName(), name), gameObject());
        return {};
    }
    Routine routine;
    // The factory runs guarded; when the guard reports failure, there is no routine to start.
    bool made =
        RunGuarded(fmt::format("{}.{}", TypeName(), name), gameObject(), [&] { routine = factory(); });
    if (!made) return {};
    return routines::Start(this, std::move(routine), std::string(name));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (handle.valid()) routines::Stop(handle.id());
}

void Behaviour::StopRoutine(std::string_view name) {
    routines::StopNamed(this, name);
}

void Behaviour::StopAllRoutines() {
    routines::StopAllOf(this);
}

std::function<void()> Behaviour::FindMethod(std::string_view) {
    return {};
}

std::function<Routine()> Behaviour::FindRoutine(std::string_view) {
    return {};
}

// --- invokes ---

namespace {

struct InvokeEntry {
    uint64_t sequence;
    RefBase ownerRef;
    // Compared for identity, and dereferenced only after ownerRef says the object is alive.
    const Behaviour* owner;
    std::string name;
    double due;   // game time
    double rate;  // <= 0: once
    std::function<void()> method;
    uint64_t addedInPass;
    bool cancelled = false;
};

struct Invokes {
    std::vector<std::shared_ptr<InvokeEntry>> entries;
    uint64_t nextSequence = 1;
    uint64_t pass = 0;  // entries added during a pass wait for the next one
};

Invokes& I() {
    static Invokes invokes;
    return invokes;
}

void Schedule(const Behaviour* owner, std::string name, float delay, float rate,
              std::function<void()> method) {
    auto entry = std::make_shared<InvokeEntry>();
    entry->sequence = I().nextSequence++;
    entry->ownerRef = RefBase(owner);
    entry->owner = owner;
    entry->name = std::move(name);
    // std::max with 0.0f first turns a NaN delay into 0, as it does a negative one.
    entry->due = Time::timeAsDouble() + DecimalSeconds(std::max(0.0f, delay));
    entry->rate = DecimalSeconds(rate);
    entry->method = std::move(method);
    // Added during pass 5, an entry stores 5 and is skipped until pass 6; added between passes 5
    // and 6, it also stores 5 and is eligible in pass 6.
    entry->addedInPass = I().pass;
    I().entries.push_back(std::move(entry));
}

// A guard against runaway catch-up (a tiny rate after a long pause); far above any rate the game uses.
constexpr int kMaxCallsPerFrame = 100000;

}  // namespace

void Behaviour::Invoke(std::string name, float delaySeconds) {
    std::function<void()> method = FindMethod(name);
    if (!method) {
        Log::Error(fmt::format("{} has no method named '{}' to invoke", TypeName(), name), gameObject());
        return;
    }
    Schedule(this, std::move(name), delaySeconds, 0.0f, std::move(method));
}

void Behaviour::Invoke(std::string name, float delaySeconds, std::function<void()> method) {
    if (!method) {
        Log::Error(fmt::format("{} has no method named '{}' to invoke", TypeName(), name), gameObject());
        return;
    }
    Schedule(this, std::move(name), delaySeconds, 0.0f, std::move(method));
}

void Behaviour::InvokeRepeating(std::string name, float delaySeconds, float repeatRateSeconds) {
    std::function<void()> method = FindMethod(name);
    InvokeRepeating(std::move(name), delaySeconds, repeatRateSeconds, std::move(method));
}

void Behaviour::InvokeRepeating(std::string name, float delaySeconds, float repeatRateSeconds,
                                std::function<void()> method) {
    if (!method) {
        Log::Error(fmt::format("{} has no method named '{}' to invoke", TypeName(), name), gameObject());
        return;
    }
    // Written as a negated test so that NaN is refused too; a rate of 0 would otherwise be stored
    // as a single call.
    if (!(repeatRateSeconds > 0.0f)) {
        Log::Error(fmt::format("{}: the repeat rate of '{}' must be positive", TypeName(), name),
                   gameObject());
        return;
    }
    Schedule(this, std::move(name), delaySeconds, repeatRateSeconds, std::move(method));
}

void Behaviour::CancelInvoke() {
    for (auto& e : I().entries) {
        // Only marked, not erased; RunDue skips marked entries and removes them at the end of its
        // pass.
        if (e->owner == this) e->cancelled = true;
    }
}

void Behaviour::CancelInvoke(std::string_view name) {
    for (auto& e : I().entries) {
        if (e->owner == this && e->name == name) e->cancelled = true;
    }
}

bool Behaviour::IsInvoking() const {
    return std::any_of(I().entries.begin(), I().entries.end(), [&](const auto& e) {
        return e->owner == this && !e->cancelled && e->ownerRef.alive();
    });
}

bool Behaviour::IsInvoking(std::string_view name) const {
    return std::any_of(I().entries.begin(), I().entries.end(), [&](const auto& e) {
        return e->owner == this && e->name == name && !e->cancelled && e->ownerRef.alive();
    });
}

int Behaviour::PendingInvokeCount(std::string_view name) const {
    return static_cast<int>(std::count_if(I().entries.begin(), I().entries.end(), [&](const auto& e) {
        return e->owner == this && e->name == name && !e->cancelled && e->ownerRef.alive();
    }));
}

namespace invokes {

void RunDue() {
    Invokes& inv = I();
    const uint64_t pass = ++inv.pass;
    const double now = Time::timeAsDouble();
    // Rescans the list for each call, because a method may add, cancel or clear entries or destroy
    // an owner. At the cap, whatever is still due waits for the next pass.
    for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
        // The earliest due entry; ties in the order they were scheduled.
        std::shared_ptr<InvokeEntry> next;
        for (auto& e : inv.entries) {
            if (e->cancelled || e->addedInPass >= pass || !e->ownerRef.alive()) continue;
            if (e->due > now + kDueEpsilon) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->sequence < next->sequence))
                next = e;
        }
        if (!next) break;
        if (next->rate > 0.0) {
            // Steps from the due time, not from now, so late frames cause no drift. With due 1.0,
            // rate 0.1 and now 1.25, calls are made for 1.0, 1.1 and 1.2; 1.3 is left for later.
            next->due += next->rate;
        } else {
            // Marked before the call, so this entry no longer counts in IsInvoking while its
            // method runs, and the method can schedule itself again under the same name.
            next->cancelled = true;
        }
        // next shares ownership of the entry, so the method stays valid even if it clears the
        // list.
        RunGuarded(*next->owner, next->name.c_str(), next->method);
    }
    auto& list = inv.entries;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& e) { return e->cancelled || !e->ownerRef.alive(); }),
               list.end());
}

void DropAllOf(const Behaviour* owner) {
    for (auto& e : I().entries) {
        if (e->owner == owner) e->cancelled = true;
    }
}

void Clear() {
    I().entries.clear();
}

}  // namespace invokes
}  // namespace eng
