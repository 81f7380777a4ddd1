// A circular queue whose elements know their slot, so that any element can
// be taken out in constant time (the front element moves into the gap).
// T has a uint32_t member `slot`.
#pragma once

#include <cstdint>
#include <vector>

namespace ostvale {

template <class T>
class IndexedQueue {
 public:
  IndexedQueue() : items_(1024, nullptr) {}

  void push(T* e) {
    if (size_ == items_.size()) {
      std::vector<T*> bigger(items_.size() * 2, nullptr);
      for (size_t i = 0; i < size_; i++) {
        bigger[i] = items_[(head_ + i) & mask()];
        bigger[i]->slot = static_cast<uint32_t>(i);
      }
      items_.swap(bigger);
      head_ = 0;
      tail_ = size_;
    }
    items_[tail_] = e;
    e->slot = static_cast<uint32_t>(tail_);
    tail_ = (tail_ + 1) & mask();
    size_++;
  }
  T* front() const { return size_ ? items_[head_] : nullptr; }
  T* pop() {
    if (!size_) return nullptr;
    T* e = items_[head_];
    drop_front();
    return e;
  }
  void drop_front() {
    if (!size_) return;
    head_ = (head_ + 1) & mask();
    size_--;
  }
  void remove(T* e) {
    if (e->slot != head_) {
      T* f = items_[head_];
      items_[e->slot] = f;
      f->slot = e->slot;
    }
    drop_front();
  }
  size_t size() const { return size_; }

 private:
  size_t mask() const { return items_.size() - 1; }

  std::vector<T*> items_;
  size_t head_ = 0, tail_ = 0, size_ = 0;
};

}  // namespace ostvale
