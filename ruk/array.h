// ruk::Array<T>: a growable array.
//
// Storage comes from array new: all capacity elements are constructed when it is
// obtained, and count says how many are in use. Growth is by at least 32 elements and
// by about an eighth of the requested size, so appending one element at a time
// reallocates rarely. When storage cannot be had, AllocError is thrown and the array
// keeps its former storage and contents.
//
// T must be default-constructible, copy-assignable and nothrow move-assignable (growth
// moves the elements into the new storage).
#pragma once

#include "ruk/exceptions.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace ruk {

template <typename T>
class Array
{
    static_assert(std::is_default_constructible<T>::value, "Array<T> constructs its storage");
    static_assert(std::is_nothrow_move_assignable<T>::value,
                  "Array<T> moves elements when it grows");

public:
    static constexpr std::size_t kMinimumGrowthStep = 32;

    Array() noexcept = default;
    explicit Array(std::size_t growthStep) noexcept : growthStep_(growthStep) {}
    Array(const Array& other) : growthStep_(other.growthStep_) { copyElements(other); }
    // Takes over the other's storage and leaves it empty with growth step 32.
    Array(Array&& other) noexcept { takeOver(other); }
    ~Array() { delete[] data_; }

    // Replaces the contents with copies of the other's elements and takes its growth
    // step; on AllocError this array is unchanged.
    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            Array copy(other);
            swap(copy);
        }
        return *this;
    }

    // Returns this array's storage and takes over the other's, which is left empty with
    // growth step 32.
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            delete[] data_;
            takeOver(other);
        }
        return *this;
    }

    std::size_t count() const noexcept { return count_; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t growthStep() const noexcept { return growthStep_; }
    void setGrowthStep(std::size_t step) noexcept { growthStep_ = step; }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + count_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + count_; }

    // Element i of those in use (i < count()); not checked.
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

    // Storage for more than n elements by the growth policy; the first
    // min(count, new capacity) elements are kept.
    void resize(std::size_t n)
    {
        std::size_t step = std::max(n / 8, growthStep_);
        if (step < kMinimumGrowthStep)
            step = kMinimumGrowthStep;
        const std::size_t blocks = n / step + 1;
        if (blocks > kMaxSize / step)
            throw AllocError();
        const std::size_t newCapacity = step * blocks;
        if (newCapacity == capacity_)
            return;
        if (newCapacity > kMaxObjectBytes / sizeof(T))
            throw AllocError(); // no object can be that large: no such block exists
        T* storage = new (std::nothrow) T[newCapacity]();
        if (!storage)
            throw AllocError();
        const std::size_t kept = std::min(count_, newCapacity);
        for (std::size_t i = 0; i < kept; ++i)
            storage[i] = std::move(data_[i]);
        delete[] data_;
        data_ = storage;
        count_ = kept;
        capacity_ = newCapacity;
    }

    // Puts n more elements in use at the end and returns the position of the first;
    // n = 0 returns count() and changes nothing.
    std::size_t createElements(std::size_t n)
    {
        if (n == 0)
            return count_;
        if (n > kMaxSize - count_)
            throw AllocError();
        const std::size_t newCount = count_ + n;
        if (capacity_ < newCount)
            resize(newCount);
        if (newCount - 1 >= capacity_)
            throw IndexError();
        const std::size_t first = count_;
        count_ = newCount;
        return first;
    }

    // Element i for writing; the array grows to hold it and counts it in use.
    // elementAt(count()) appends.
    T& elementAt(std::size_t i)
    {
        if (i == kMaxSize)
            throw AllocError();
        if (capacity_ < i + 1)
            resize(i + 1);
        if (i >= capacity_)
            throw IndexError();
        if (i >= count_)
            count_ = i + 1;
        return data_[i];
    }

    // Returns the storage: count and capacity become 0.
    void clear() noexcept
    {
        delete[] data_;
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    void swap(Array& other) noexcept
    {
        std::swap(count_, other.count_);
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(growthStep_, other.growthStep_);
    }

private:
    static constexpr std::size_t kMaxSize = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMaxObjectBytes =
        static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

    std::size_t count_ = 0;
    T* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t growthStep_ = kMinimumGrowthStep;

    void copyElements(const Array& other)
    {
        createElements(other.count_);
        std::copy(other.begin(), other.end(), data_);
    }

    void takeOver(Array& other) noexcept
    {
        count_ = other.count_;
        data_ = other.data_;
        capacity_ = other.capacity_;
        growthStep_ = other.growthStep_;
        other.count_ = 0;
        other.data_ = nullptr;
        other.capacity_ = 0;
        other.growthStep_ = kMinimumGrowthStep;
    }
};

} // namespace ruk
