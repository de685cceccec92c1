// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velmor {

// Records made in blocks of many, each shared through a pointer that aliases the arena's own: a
// million channels cost a million objects in a few hundred allocations instead of a million
// allocations, each with its own reference counts. The records live until the last pointer into
// the arena goes (catalogs are replaced whole, so they go together). One thread makes records at a
// time; the pointers may then travel anywhere.
template <class T> class RecordArena {
public:
    static constexpr std::size_t perBlock = 1024;

    static std::shared_ptr<RecordArena> create() { return std::shared_ptr<RecordArena>(new RecordArena); }
    ~RecordArena() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            T* first = reinterpret_cast<T*>(blocks_[b].get());
            const std::size_t n = b + 1 == blocks_.size() ? used_ : perBlock;
            for (std::size_t i = 0; i < n; ++i)
                first[i].~T();
        }
    }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // owner: the shared pointer that holds this arena.
    template <class... A> static std::shared_ptr<T> make(const std::shared_ptr<RecordArena>& owner, A&&... args) {
        RecordArena& a = *owner;
        if (a.blocks_.empty() || a.used_ == perBlock) {
            a.blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(perBlock));
            a.used_ = 0;
        }
        T* at = reinterpret_cast<T*>(a.blocks_.back().get()) + a.used_;
        ::new (static_cast<void*>(at)) T(std::forward<A>(args)...);
        ++a.used_;
        return std::shared_ptr<T>(owner, at);
    }

private:
    RecordArena() = default;
    struct alignas(T) Slot {
        std::byte bytes[sizeof(T)];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t used_ = 0;
};

} // namespace velmor
