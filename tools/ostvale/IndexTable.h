// A chained hash table from a vertex index to a record. Its layout is fixed
// (bucket counts from a list of primes, insertion at the chain head, a
// defined way of growing) because the order of its entries decides the order
// in which the vertices left at the end of a stream are processed.
#pragma once

#include <cstdint>
#include <vector>

#include "RecordPool.h"

namespace ostvale {

// The smallest listed bucket count not below hint (the largest for bigger hints).
uint64_t index_table_prime(uint64_t hint);

template <class T>
class IndexTable {
 public:
  IndexTable() : entries_(512, "malloc for hash entries failed\n") {
    buckets_.assign(index_table_prime(100), nullptr);
  }
  IndexTable(const IndexTable&) = delete;
  IndexTable& operator=(const IndexTable&) = delete;

  // Adds key; an index that is already present keeps its record and false is returned.
  bool insert(int32_t key, T* value) {
    grow(count_ + 1);
    Entry** head = &buckets_[bucket(key)];
    for (Entry* e = *head; e; e = e->next)
      if (e->key == key) return false;
    Entry* e = entries_.take();
    *e = Entry{key, value, *head};
    *head = e;
    count_++;
    if (bucket(key) < low_) low_ = bucket(key);
    return true;
  }

  T* find(int32_t key) const {
    for (Entry* e = buckets_[bucket(key)]; e; e = e->next)
      if (e->key == key) return e->value;
    return nullptr;
  }

  // Takes key out and returns its record, or null when it is absent.
  T* remove(int32_t key) {
    for (Entry** p = &buckets_[bucket(key)]; *p; p = &(*p)->next) {
      if ((*p)->key != key) continue;
      Entry* e = *p;
      *p = e->next;
      T* value = e->value;
      entries_.give(e);
      count_--;
      return value;
    }
    return nullptr;
  }

  // Takes out the entry that comes first in table order: the head of the
  // lowest non-empty bucket. Null when the table is empty.
  T* remove_first(int32_t* key = nullptr) {
    if (count_ == 0) return nullptr;
    while (!buckets_[low_]) low_++;
    Entry* e = buckets_[low_];
    buckets_[low_] = e->next;
    if (key) *key = e->key;
    T* value = e->value;
    entries_.give(e);
    count_--;
    return value;
  }

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  size_t bucket_count() const { return buckets_.size(); }

 private:
  struct Entry {
    int32_t key;
    T* value;
    Entry* next;
  };

  size_t bucket(int32_t key) const { return static_cast<uint32_t>(key) % buckets_.size(); }

  void grow(uint64_t hint) {
    if (hint <= buckets_.size()) return;
    std::vector<Entry*> old(index_table_prime(hint), nullptr);
    old.swap(buckets_);
    for (Entry* chain : old) {
      while (chain) {
        Entry* e = chain;
        chain = e->next;
        Entry** head = &buckets_[bucket(e->key)];
        e->next = *head;
        *head = e;
      }
    }
    low_ = 0;
  }

  std::vector<Entry*> buckets_;
  size_t count_ = 0;
  size_t low_ = 0;  // no bucket below this one holds an entry
  RecordPool<Entry> entries_;
};

}  // namespace ostvale
