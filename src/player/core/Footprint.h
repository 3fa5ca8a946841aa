#pragma once
// What the things a movie makes on the display hold in memory, as the memory budget counts
// them (see CMemoryBudget): what their containers have allocated, by capacity rather than by
// size, and each allocation's own bookkeeping in the C library's heap. A display object is
// charged this when it is made and again whenever it changes.
#include <cstddef>
#include <string>
#include <vector>

namespace player {

struct CEditField;
struct CFont;
struct CShape;
struct CText;

// What the C library's heap keeps beside each block it hands out.
constexpr size_t HEAP_BLOCK_OVERHEAD = 2 * sizeof(void*);

// What a string or a vector holds beyond its own object: nothing while a string fits in place.
template <typename C>
size_t StringBytes(const std::basic_string<C>& s) {
    return s.capacity() > std::basic_string<C>().capacity() ? (s.capacity() + 1) * sizeof(C) + HEAP_BLOCK_OVERHEAD : 0;
}
template <typename T>
size_t VectorBytes(const std::vector<T>& v) {
    return v.capacity() ? v.capacity() * sizeof(T) + HEAP_BLOCK_OVERHEAD : 0;
}

size_t ShapeBytes(const CShape& shape);
size_t FontBytes(const CFont& font);
// A laid-out text: its runs and glyphs, the outlines and frame it made for itself.
size_t TextBytes(const CText& text);
// A text field's state: its text and formats, its style sheet and images, and where its last
// layout put its characters.
size_t FieldBytes(const CEditField& field);

}  // namespace player
