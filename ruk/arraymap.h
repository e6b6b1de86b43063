// ruk::ArrayMap<K, V>: a map kept as an Array of {key, value} entries sorted by
// ascending key, without duplicates, so that a lookup is a binary search.
//
// K must be copyable, default-constructible and ordered by operator<. V must meet
// Array's element requirements; moving a V must leave the source empty (as Array does),
// since inserting moves the later entries up by one.
#pragma once

#include "ruk/array.h"

#include <cstddef>
#include <utility>

namespace ruk {

template <typename K, typename V>
class ArrayMap
{
public:
    struct Entry
    {
        K key{};
        V value{};
    };

    std::size_t count() const noexcept { return entries_.count(); }
    Entry& entryAt(std::size_t position) noexcept { return entries_[position]; }
    const Entry& entryAt(std::size_t position) const noexcept { return entries_[position]; }
    Entry* begin() noexcept { return entries_.begin(); }
    Entry* end() noexcept { return entries_.end(); }
    const Entry* begin() const noexcept { return entries_.begin(); }
    const Entry* end() const noexcept { return entries_.end(); }

    // The position of key, or where it would be inserted.
    std::size_t findPosition(const K& key) const
    {
        std::size_t low = 0;
        std::size_t high = entries_.count();
        std::size_t middle = high / 2;
        while (low < high)
        {
            const K& middleKey = entries_[middle].key;
            if (middleKey < key)
                low = middle + 1;
            else if (key < middleKey)
                high = middle;
            else
                break;
            middle = (low + high) / 2;
        }
        return middle;
    }

    bool contains(const K& key) const { return isAt(findPosition(key), key); }

    // The value under key, or null; never inserts.
    V* find(const K& key)
    {
        const std::size_t position = findPosition(key);
        return isAt(position, key) ? &entries_[position].value : nullptr;
    }

    // The value under key, inserting an entry with a default value first when there is
    // none.
    V& findOrInsert(const K& key)
    {
        const std::size_t position = findPosition(key);
        if (!isAt(position, key))
        {
            insertAt(position, Entry{});
            entries_[position].key = key;
        }
        return entries_[position].value;
    }

    // Inserts a copy of entry at position (at most count()), moving later entries up
    // by one. The caller keeps the order. On AllocError the map is unchanged.
    void insertAt(std::size_t position, const Entry& entry)
    {
        const std::size_t oldCount = entries_.count();
        if (position > oldCount)
            throw IndexError();
        Entry copy = entry;         // first: entry may be one of ours, and copying may fail
        entries_.createElements(1); // grows (moving the entries) before changing anything
        for (std::size_t i = oldCount; i > position; --i)
            entries_[i] = std::move(entries_[i - 1]);
        entries_[position] = std::move(copy);
    }

private:
    Array<Entry> entries_;

    bool isAt(std::size_t position, const K& key) const
    {
        return position < entries_.count() && !(entries_[position].key < key) &&
               !(key < entries_[position].key);
    }
};

} // namespace ruk
