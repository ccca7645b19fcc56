#pragma once
// EventBus: the typed publish/subscribe bus. Listeners register per record type; Raise<T> calls T's listeners
// from the last registered to the first. Registering or unregistering during a raise is safe (new listeners
// wait for the next raise; removed ones are skipped). ClearAllSubscribers empties every type's list; the
// program calls it once at start-up before the first scene.

#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class EventBus {
public:
    template <class T>
    static EventToken Subscribe(Delegate<const T&> listener) {
        auto& list = Channel<T>::Get();
        auto entry =
            std::make_shared<Entry<T>>(Entry<T>{std::move(listener), detail::NextEventToken(), false});
        list.push_back(entry);
        return entry->token;
    }
    // EventBus::Subscribe(this, &MusicManager::OnVisitedLevel) — remove with the same arguments.
    template <class T, class C>
    static EventToken Subscribe(C* owner, void (C::*method)(const T&)) {
        return Subscribe<T>(Delegate<const T&>::Member(owner, method));
    }
    template <class T>
    static void Unsubscribe(EventToken token) {
        Erase<T>([&](const Entry<T>& e) { return e.token == token; });
    }
    template <class T, class C>
    static void Unsubscribe(C* owner, void (C::*method)(const T&)) {
        auto identity = detail::MakeIdentity(owner, method);
        Erase<T>([&](const Entry<T>& e) { return e.listener.identity() == identity; });
    }

    template <class T>
    static void Raise(const T& record) {
        auto& list = Channel<T>::Get();
        if (list.empty()) return;
        auto snapshot = list;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            if ((*it)->removed || !(*it)->listener.alive()) continue;
            (*it)->listener(record);
        }
    }

    template <class T>
    static size_t ListenerCount() {
        return Channel<T>::Get().size();
    }

    static void ClearAllSubscribers();

private:
    template <class T>
    struct Entry {
        Delegate<const T&> listener;
        EventToken token;
        bool removed;
    };

    static void AddClearer(std::function<void()> clear);

    template <class T>
    struct Channel {
        static std::vector<std::shared_ptr<Entry<T>>>& Get() {
            static std::vector<std::shared_ptr<Entry<T>>>* list = [] {
                auto* created = new std::vector<std::shared_ptr<Entry<T>>>();
                AddClearer([created] {
                    for (auto& e : *created) e->removed = true;
                    created->clear();
                });
                return created;
            }();
            return *list;
        }
    };

    template <class T, class Pred>
    static void Erase(Pred pred) {
        auto& list = Channel<T>::Get();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (pred(**it)) {
                (*it)->removed = true;
                list.erase(std::next(it).base());
                return;
            }
        }
    }
};

}  // namespace eng
