#pragma once
// A list whose newest element stands first ("insert at the front"), kept as a
// vector in arrival order so inserting is cheap and no node is allocated.

#include <cstddef>
#include <vector>

namespace sondar {

template <class T>
class FrontList {
public:
    void push_front(const T& v) { m_items.push_back(v); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // i counts from the front (the newest element).
    const T& operator[](std::size_t i) const { return m_items[m_items.size() - 1 - i]; }
    const T& front() const { return m_items.back(); }
    void clear() { m_items.clear(); }

    auto begin() const { return m_items.rbegin(); }
    auto end() const { return m_items.rend(); }

private:
    std::vector<T> m_items;
};

}  // namespace sondar
