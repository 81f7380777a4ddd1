/*
 * Chooses the hash table's bucket count by a linear scan over fixed primes.
 */
#include "IndexTable.h"

#include <iterator>

namespace ostvale {

uint64_t index_table_prime(uint64_t hint) {
  static const uint64_t primes[] = {
      53ul,        97ul,        193ul,       389ul,       769ul,        1543ul,       3079ul,
      6151ul,      12289ul,     24593ul,     49157ul,     98317ul,      196613ul,     393241ul,
      786433ul,    1572869ul,   3145739ul,   6291469ul,   12582917ul,   25165843ul,   50331653ul,
      100663319ul, 201326611ul, 402653189ul, 805306457ul, 1610612741ul, 3221225473ul, 4294967291ul};
  // The first match is the smallest because the list ascends, so a hint of 100 gives 193.
  for (uint64_t p : primes)
    if (p >= hint) return p;
  return primes[std::size(primes) - 1];
}

}  // namespace ostvale
