/*
 * Keeps an ordered list of ids in chunks, with aiStart holding the position of each chunk's first
 * id. An insert or removal thus shifts ids within one chunk and then renumbers the starts from
 * there on. Finding a position is a binary search over the starts, while finding an id scans the
 * chunks in order.
 */
#include "KqRowIdList.h"

#include <algorithm>

// Takes the chunk before the first one that starts after iPos: with starts 0, 100, 180, position
// 100 gives chunk 1. The position must exist, as there is no range check; an empty list would give
// -1.
int TRowIdList::iChunkOfF(int iPos) const {
  const auto it = std::upper_bound(aiStart.begin(), aiStart.end(), iPos);
  return static_cast<int>(it - aiStart.begin()) - 1;
}

void TRowIdList::StartsFromP(size_t iChunk) {
  aiStart.resize(xChunks.size());
  // Builds on the start of the chunk before, so the starts below iChunk must already be right.
  int iStart = iChunk == 0 ? 0 : aiStart[iChunk - 1] + static_cast<int>(xChunks[iChunk - 1].size());
  for (size_t i = iChunk; i < xChunks.size(); ++i) {
    aiStart[i] = iStart;
    iStart += static_cast<int>(xChunks[i].size());
  }
}

qint64 TRowIdList::At(int iPos) const {
  const int iChunk = iChunkOfF(iPos);
  return xChunks[iChunk][iPos - aiStart[iChunk]];
}

int TRowIdList::iIndexOfF(qint64 iId) const {
  for (size_t i = 0; i < xChunks.size(); ++i) {
    const auto it = std::find(xChunks[i].begin(), xChunks[i].end(), iId);
    if (it != xChunks[i].end()) return aiStart[i] + static_cast<int>(it - xChunks[i].begin());
  }
  return -1;
}

void TRowIdList::Clear() {
  xChunks.clear();
  aiStart.clear();
  iCount = 0;
}

void TRowIdList::Append(qint64 iId) {
  if (xChunks.empty() || static_cast<int>(xChunks.back().size()) >= iChunkMax) {
    xChunks.emplace_back();
    xChunks.back().reserve(iChunkMax);
    aiStart.push_back(iCount);
  }
  xChunks.back().push_back(iId);
  ++iCount;
}

void TRowIdList::Insert(int iPos, qint64 iId) {
  if (iPos >= iCount) {
    Append(iId);
    return;
  }
  const int iChunk = iChunkOfF(iPos);
  auto& xChunk = xChunks[iChunk];
  xChunk.insert(xChunk.begin() + (iPos - aiStart[iChunk]), iId);
  ++iCount;
  // A chunk may grow to twice iChunkMax; one id more and it keeps the first iChunkMax, the rest
  // becoming the next chunk. xChunk must not be used after the insert below, which may move the
  // chunks.
  if (static_cast<int>(xChunk.size()) > 2 * iChunkMax) {
    std::vector<qint64> xTail(xChunk.begin() + iChunkMax, xChunk.end());
    xChunk.resize(iChunkMax);
    xChunks.insert(xChunks.begin() + iChunk + 1, std::move(xTail));
  }
  StartsFromP(static_cast<size_t>(iChunk));
}

void TRowIdList::RemoveAt(int iPos) {
  const int iChunk = iChunkOfF(iPos);
  auto& xChunk = xChunks[iChunk];
  xChunk.erase(xChunk.begin() + (iPos - aiStart[iChunk]));
  --iCount;
  // Once an emptied chunk is dropped, the next one takes its index, so renumbering from iChunk
  // still starts at the right place.
  if (xChunk.empty()) xChunks.erase(xChunks.begin() + iChunk);
  StartsFromP(static_cast<size_t>(iChunk));
}

std::vector<qint64> TRowIdList::xAllF() const {
  std::vector<qint64> x;
  x.reserve(static_cast<size_t>(iCount));
  for (const auto& c : xChunks) x.insert(x.end(), c.begin(), c.end());
  return x;
}
