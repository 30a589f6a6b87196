// What the roads' tables share: a row lists the (source, destination) pairs
// that convert alike and carries a main choice and a single-buffer variant;
// each pair has exactly one row, and the road finds it by the pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tlx {

template <class Row, class Pair, class Choice>
constexpr Row roadRow(std::initializer_list<Pair> pairs, Choice main) {
    Row r;
    for (const Pair& p : pairs) r.pairs[r.pairCount++] = p;
    r.main = main;
    return r;
}

// The row with its single-buffer variant.
template <class Row, class Choice>
constexpr Row withFlat(Row r, Choice flat) {
    r.flat = flat;
    return r;
}

template <class Row, size_t N>
constexpr bool rowPairsUnique(const Row (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t a = 0; a < rows[i].pairCount; ++a)
            for (size_t j = i; j < N; ++j)
                for (size_t b = (j == i ? a + 1 : 0); b < rows[j].pairCount; ++b)
                    if (rows[i].pairs[a].src == rows[j].pairs[b].src &&
                        rows[i].pairs[a].dst == rows[j].pairs[b].dst)
                        return false;
    return true;
}

// The row that holds the pair and the pair's place in it; row null: none.
template <class Row>
struct RowPair {
    const Row* row;
    size_t pair;
};

template <class Row, size_t N>
RowPair<Row> findRowPair(const Row (&rows)[N], int32_t srcFormat, int32_t dstFormat) {
    for (const Row& r : rows)
        for (size_t i = 0; i < r.pairCount; ++i)
            if (r.pairs[i].src == srcFormat && r.pairs[i].dst == dstFormat) return {&r, i};
    return {nullptr, 0};
}

}  // namespace tlx
