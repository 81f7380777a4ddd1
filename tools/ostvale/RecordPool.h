// A free list of fixed-size records refilled by blocks that double in size.
// Records go back to the head of the list; blocks are released only when the
// pool is destroyed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

#include "Fatal.h"

namespace ostvale {

template <class T>
class RecordPool {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // failMessage is printed when a block cannot be allocated; the run then ends.
  RecordPool(size_t firstBlock, const char* failMessage) : next_block_(firstBlock), fail_(failMessage) {}
  ~RecordPool() { release(); }
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  T* take() {
    if (!free_) refill();
    Slot* s = free_;
    free_ = s->next;
    return new (&s->record) T{};
  }
  void give(T* record) {
    Slot* s = reinterpret_cast<Slot*>(record);
    s->next = free_;
    free_ = s;
  }
  // Returns every block; records taken before are invalid afterwards.
  void release() {
    for (Slot* b : blocks_) std::free(b);
    blocks_.clear();
    free_ = nullptr;
  }

 private:
  union Slot {
    Slot* next;
    T record;
  };
  void refill() {
    Slot* block = static_cast<Slot*>(std::malloc(next_block_ * sizeof(Slot)));
    if (!block) {
      std::fputs(fail_, stderr);
      fatal_exit(1);
    }
    blocks_.push_back(block);
    for (size_t i = 0; i < next_block_; i++) block[i].next = i + 1 < next_block_ ? &block[i + 1] : free_;
    free_ = block;
    next_block_ *= 2;
  }

  Slot* free_ = nullptr;
  size_t next_block_;
  const char* fail_;
  std::vector<Slot*> blocks_;
};

}  // namespace ostvale
