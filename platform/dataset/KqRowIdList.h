// The row ids of a dataset in their shown order, kept in chunks so that
// taking out or putting in one id moves at most one chunk, never the list.
#pragma once

#include <QtGlobal>
#include <vector>

class TRowIdList {
 public:
  int iCountF() const { return iCount; }
  bool IsEmpty() const { return iCount == 0; }
  qint64 At(int iPos) const;
  // The position of the id, -1 when it is not in the list.
  int iIndexOfF(qint64 iId) const;
  void Clear();
  void Append(qint64 iId);
  void Insert(int iPos, qint64 iId);
  void RemoveAt(int iPos);
  std::vector<qint64> xAllF() const;

 private:
  static constexpr int iChunkMax = 4096;
  std::vector<std::vector<qint64>> xChunks;
  std::vector<int> aiStart;  // position of each chunk's first id
  int iCount = 0;
  int iChunkOfF(int iPos) const;
  void StartsFromP(size_t iChunk);
};
