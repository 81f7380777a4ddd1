// Position-fixed pairing: the sorted search gives the pairs of the plain walk
// (which compares every own point after the current one with every predecessor
// point from the cursor on) on hand-made and random small clouds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "LasRefPosFix.h"

namespace {

std::vector<TLasPnt> xCloudF(std::initializer_list<int> ai) {
  std::vector<TLasPnt> a;
  for (int v : ai) {
    TLasPnt p;
    p.X = v;
    p.Y = v * 7;
    p.Z = -v;
    a.push_back(p);
  }
  return a;
}

bool fSameF(const TLasPnt& a, const TLasPnt& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

// The walk as the rule states it, comparison by comparison.
std::vector<int64_t> aiPlainWalkF(const std::vector<TLasPnt>& a, const std::vector<TLasPnt>& b) {
  const int64_t n = int64_t(a.size()), nRef = int64_t(b.size());
  int64_t j = 0, r = 0;
  std::vector<int64_t> ai;
  for (int64_t i = 0; i < n; ++i) {
    int64_t p = -1;
    if (i >= r) {
      if (j < nRef && fSameF(a[i], b[j])) {
        p = j++;
      } else {
        bool fFound = false;
        for (int64_t jj = j; jj < nRef && !fFound; ++jj)
          for (int64_t ii = i + 1; ii < n; ++ii)
            if (fSameF(a[ii], b[jj])) {
              r = ii;
              j = jj;
              fFound = true;
              break;
            }
        if (!fFound) r = n, j = nRef;
      }
    }
    ai.push_back(p);
  }
  return ai;
}

std::vector<int64_t> aiSortedWalkF(const std::vector<TLasPnt>& a, const std::vector<TLasPnt>& b) {
  TLasRefPosFix x(a.data(), int64_t(a.size()), b.data(), int64_t(b.size()));
  std::vector<int64_t> ai;
  for (int64_t i = 0; i < int64_t(a.size()); ++i) ai.push_back(x.iPartnerF(i));
  return ai;
}

}  // namespace

TEST(LasRefPosFix, HandMadeCloudsPairAsTheWalk) {
  struct TCase {
    const char* sName;
    std::vector<TLasPnt> a, b;
    std::vector<int64_t> aiWant;
  };
  const TCase ax[] = {
      {"same", xCloudF({1, 2, 3}), xCloudF({1, 2, 3}), {0, 1, 2}},
      {"inserted at 2", xCloudF({1, 2, 9, 3, 4}), xCloudF({1, 2, 3, 4}), {0, 1, -1, 2, 3}},
      {"removed at 1", xCloudF({1, 3, 4}), xCloudF({1, 2, 3, 4}), {0, -1, 3}},
      {"nothing common", xCloudF({5, 6, 7}), xCloudF({1, 2, 3}), {-1, -1, -1}},
      {"empty predecessor", xCloudF({1, 2}), {}, {-1, -1}},
      {"longer predecessor", xCloudF({1, 2}), xCloudF({1, 2, 3, 4}), {0, 1}},
      // The first predecessor point found again wins; what lies before it is lost.
      {"swapped", xCloudF({2, 1, 3}), xCloudF({1, 2, 3}), {-1, 0, -1}},
      // A repeated point resumes at its first occurrence after the current one.
      {"repeats", xCloudF({5, 1, 1, 2, 1}), xCloudF({1, 2, 1}), {-1, 0, -1, 1, 2}},
  };
  for (const TCase& c : ax) {
    EXPECT_EQ(aiPlainWalkF(c.a, c.b), c.aiWant) << c.sName;
    EXPECT_EQ(aiSortedWalkF(c.a, c.b), c.aiWant) << c.sName;
  }
}

TEST(LasRefPosFix, RandomCloudsPairAsTheWalk) {
  std::mt19937 xRnd(46);
  for (int iRun = 0; iRun < 300; ++iRun) {
    // Few distinct coordinates, so that repeats, insertions and removals mix.
    const int iAlpha = 2 + iRun % 12;
    std::uniform_int_distribution<int> xVal(0, iAlpha), xLen(0, 60), xOp(0, 9);
    std::vector<TLasPnt> b(size_t(xLen(xRnd)));
    for (TLasPnt& p : b) p.X = xVal(xRnd), p.Y = xVal(xRnd) % 3, p.Z = 1;
    // The own file: the predecessor with points dropped, inserted and changed.
    std::vector<TLasPnt> a;
    for (const TLasPnt& p : b) {
      const int k = xOp(xRnd);
      if (k == 0) continue;
      if (k == 1) {
        TLasPnt q;
        q.X = xVal(xRnd), q.Y = 5, q.Z = 1;
        a.push_back(q);
      }
      a.push_back(p);
      if (k == 2) a.back().Z = 2;
    }
    ASSERT_EQ(aiSortedWalkF(a, b), aiPlainWalkF(a, b)) << "run " << iRun;
  }
}

TEST(LasRefPosFix, SkippedIndexesKeepTheWalk) {
  // The layer asks for the indexes of its point groups only; a gap after a
  // resynchronisation still lands on the resumed pair.
  const auto a = xCloudF({1, 9, 8, 2, 3}), b = xCloudF({1, 2, 3});
  TLasRefPosFix x(a.data(), 5, b.data(), 3);
  EXPECT_EQ(x.iPartnerF(0), 0);
  EXPECT_EQ(x.iPartnerF(1), -1);
  EXPECT_EQ(x.iPartnerF(3), 1);
  EXPECT_EQ(x.iPartnerF(4), 2);
}
