#pragma once
// Lists borrowed for the length of one call and handed back, kept between calls so that a walk that runs
// every frame stops allocating once its lists have grown. One list per nesting level, so a call may borrow
// again from inside another borrower (a visitor that searches the scene while a search runs). Main thread
// only, like the object model that uses it.

#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

template <class T>
class ScratchLists {
public:
    // Borrows the next free list, empty; the destructor hands it back. Leases end in reverse order of
    // their start (they live on the stack).
    class Lease {
    public:
        explicit Lease(ScratchLists& owner) : owner_(owner), list_(owner.Acquire()) {}
        ~Lease() { --owner_.depth_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& list() { return list_; }

    private:
        ScratchLists& owner_;
        std::vector<T>& list_;
    };

    // Lists held, for tests: the deepest nesting seen so far.
    std::size_t listCount() const { return lists_.size(); }

private:
    std::vector<T>& Acquire() {
        if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
        std::vector<T>& list = *lists_[depth_++];
        list.clear();
        return list;
    }

    std::vector<std::unique_ptr<std::vector<T>>> lists_;  // stable addresses while the outer list grows
    std::size_t depth_ = 0;
};

}  // namespace eng
