// A fixed table that takes the program's int indexes. Turtle ids, wall, coin
// and card numbers and the counts that bound them are int32_t (-1 stands for
// none), while std::array counts in size_t: the one conversion between the
// two is here, instead of a cast at every use. Same layout and behaviour as
// the std::array it extends; no state, so any thread that may touch the
// table may index it.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>

template <typename T, std::size_t N>
struct fixed_table : std::array<T, N> {
    using std::array<T, N>::operator[];

    // From a std::array of the same shape. A template, so that a braced list
    // is assigned by the table's own assignment, not two ways at once.
    template <typename U = T>
    constexpr fixed_table& operator=(const std::array<U, N>& from)
    {
        std::array<T, N>::operator=(from);
        return *this;
    }

    template <std::integral I>
    constexpr T& operator[](I i)
    {
        return std::array<T, N>::operator[](static_cast<std::size_t>(i));
    }

    template <std::integral I>
    constexpr const T& operator[](I i) const
    {
        return std::array<T, N>::operator[](static_cast<std::size_t>(i));
    }
};
