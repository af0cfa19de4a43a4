#pragma once
// Buffers that start all zero and are cleared by zeroing only the pages that need it, so that
// pages a run never uses are never written. The one machine, a static, is zero before its
// constructor runs: built with `already_zero`, its buffers are left as they are.
#include <algorithm>
#include <array>
#include <cstddef>

namespace pc {

struct AlreadyZero {};
inline constexpr AlreadyZero already_zero{};

// Which 4 KB pages of `count` items of T may hold something other than zero.
template <typename T, std::size_t count>
class WrittenPages {
  public:
    static constexpr std::size_t page_items = 4096 / sizeof(T);

    void mark(std::size_t index) { written_[index / page_items] = true; }
    // Zeroes the pages of `items` marked since the last clear.
    void clear(T* items) {
        for (std::size_t page = 0; page < written_.size(); ++page) {
            if (!written_[page]) continue;
            written_[page] = false;
            T* const start = items + page * page_items;
            std::fill(start, start + std::min(page_items, count - page * page_items), T{});
        }
    }

  private:
    std::array<bool, (count + page_items - 1) / page_items> written_{};
};

// Zeroes the 4 KB pages of unsigned `items` that hold anything but zeros and writes none of the
// others: for buffers whose writers are too hot to mark the pages they write (reading an untouched
// page costs less than writing it, and takes no memory).
template <typename T, std::size_t count>
void clear_nonzero_pages(std::array<T, count>& items) {
    constexpr std::size_t page_items = 4096 / sizeof(T);
    for (std::size_t start = 0; start < count; start += page_items) {
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = first + static_cast<std::ptrdiff_t>(std::min(page_items, count - start));
        T any = 0;  // or-ed rather than searched: the loop is vectorised
        for (auto item = first; item != last; ++item) any |= *item;
        if (any != 0) std::fill(first, last, T{});
    }
}

}  // namespace pc
