/*
 * Walks around the occupied cells of a raster and turns each outer outline into a closed polygon,
 * leaving out holes. setup() or setup_raster() supplies the bitmap and collect_edges() notes the
 * empty cells that touch occupied ones. next_polygon() then walks an unvisited outline once to
 * count its turns and, if it is an outer one, again to emit corners. step() and direction() keep
 * the occupied cells on the right hand, with y pointing up. All tracers share one boundary map, so
 * collect_edges() on one ends the walk of another.
 */
#include "FootprintTracer.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "CellIntervals.h"
#include "CellQuadtree.h"
#include "SpatialIndex.h"

namespace {

// The empty cells around the occupied ones, with the sides on which an
// occupied cell lies: a map kept as a vector sorted by key. The key holds x
// (as unsigned) in its high half and y in its low half, so the walk goes by
// x, then y, each compared unsigned.
constexpr uint8_t kBelow = 0x10, kAbove = 0x20, kRight = 0x40, kLeft = 0x80, kVisited = 0x08;
using Boundary = std::vector<std::pair<uint64_t, uint8_t>>;
Boundary& boundary() {
  static Boundary map;
  return map;
}

uint64_t key(int32_t x, int32_t y) {
  // y goes through uint32_t so that the sign bits of -1 do not spill into the half that holds x.
  return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}
int32_t key_x(uint64_t k) { return int32_t(uint32_t(k >> 32)); }
int32_t key_y(uint64_t k) { return int32_t(uint32_t(k)); }

// The longest walk a consistent map allows: every boundary cell is passed at
// most four times.
size_t step_limit() { return 4 * boundary().size() + 4; }

// Needs the map sorted with one entry per key, as collect_edges() leaves it. The pointer holds
// until entries are added or removed; the walk only changes flags.
uint8_t* flags_at(int32_t x, int32_t y) {
  Boundary& map = boundary();
  const uint64_t k = key(x, y);
  auto it = std::lower_bound(map.begin(), map.end(), k, [](const auto& e, uint64_t v) { return e.first < v; });
  return it == map.end() || it->first != k ? nullptr : &it->second;
}

// One move of the walk. Returns false after a message when the map is
// inconsistent. `turns` is counted when given.
bool step(int32_t& x, int32_t& y, uint8_t& arrival, uint8_t d, int* turns) {
  auto turn = [&](int n) {
    if (turns) *turns += n;
  };
  auto move = [&](int32_t nx, int32_t ny, uint8_t need, uint8_t a) {
    const uint8_t* f = flags_at(nx, ny);
    if (!f || !(*f & need)) return false;
    x = nx, y = ny, arrival = a;
    return true;
  };
  // Goes straight on while the next cell has an occupied neighbour on the same side; otherwise the
  // occupied block ends and the walk rounds its corner to the diagonal cell, one right turn.
  auto go = [&](int32_t sx, int32_t sy, uint8_t sneed, uint8_t sa, int32_t tx, int32_t ty, uint8_t tneed,
                uint8_t ta) {
    if (move(sx, sy, sneed, sa)) return true;
    turn(1);
    if (move(tx, ty, tneed, ta)) return true;
    std::fprintf(stderr, "ERROR: footprint boundary broken at cell (%d, %d)\n", tx, ty);
    return false;
  };
  // Each further occupied side blocks the way and costs a left turn: 0x90, below and left, counts
  // -1 and goes on as 0x10, while the dead end 0xB0 counts -2.
  switch (d) {
    case 0xB0: turn(-1); [[fallthrough]];
    case 0x90: turn(-1); [[fallthrough]];
    case 0x10: return go(x + 1, y, kBelow, kAbove, x + 1, y - 1, kLeft, kRight);
    case 0x70: turn(-1); [[fallthrough]];
    case 0x60: turn(-1); [[fallthrough]];
    case 0x20: return go(x - 1, y, kAbove, kBelow, x - 1, y + 1, kRight, kLeft);
    case 0xD0: turn(-1); [[fallthrough]];
    case 0x50: turn(-1); [[fallthrough]];
    case 0x40: return go(x, y + 1, kRight, kLeft, x + 1, y + 1, kBelow, kAbove);
    case 0xE0: turn(-1); [[fallthrough]];
    case 0xA0: turn(-1); [[fallthrough]];
    case 0x80: return go(x, y - 1, kLeft, kRight, x - 1, y - 1, kAbove, kBelow);
    default:
      std::fprintf(stderr, "ERROR: footprint boundary has the impossible sides 0x%02X\n", d);
      return false;
  }
}

uint8_t direction(uint8_t flags, uint8_t arrival) {
  uint8_t d = flags & 0xF0;
  // A cell between two opposite occupied ones is passed once along each. Dropping the arrival side
  // leaves the one being followed: 0x30 with kAbove gives 0x10.
  if (d == 0x30 || d == 0xC0) d &= uint8_t(~arrival);
  return d;
}
}  // namespace

bool FootprintTracer::setup(const SpatialIndex* index) {
  if (!index || !index->get_intervals() || !index->get_quadtree()) return false;
  const CellQuadtree& q = *index->get_quadtree();
  CellIntervals& intervals = *index->get_intervals();
  // The finest level has 2^levels cells a side: 3 levels make 8 by 8.
  const int32_t n = int32_t(1) << q.levels;
  return setup_raster(q.min_x, q.min_y, (q.max_x - q.min_x) / float(n), n, n,
                      q.occupied_cell_bitmap([&](uint32_t cell) { return intervals.find_cell(cell); }));
}

bool FootprintTracer::setup_raster(double ox, double oy, float size, int32_t nx, int32_t ny,
                                   std::vector<uint32_t> bits) {
  origin_x = ox, origin_y = oy, cell_size = size, cells_x = nx, cells_y = ny;
  occupancy = std::move(bits);
  // A bitmap too short for the raster is dropped whole, as is_occupied() does not check the word
  // index; 8 by 8 cells need 2 words.
  if (occupancy.size() * 32 < uint64_t(nx) * uint64_t(ny)) occupancy.clear();
  return !occupancy.empty();
}

bool FootprintTracer::is_occupied(int32_t x, int32_t y) const {
  // Outside counts as empty, so occupied cells at the rim get boundary cells too, with coordinates
  // from -1 up to cells_x or cells_y.
  if (occupancy.empty() || x < 0 || y < 0 || x >= cells_x || y >= cells_y) return false;
  const uint64_t bit = uint64_t(x) + uint64_t(cells_x) * uint64_t(y);
  return (occupancy[bit >> 5] >> (bit & 31)) & 1;
}

bool FootprintTracer::collect_edges() {
  auto& map = boundary();
  map.clear();
  if (occupancy.empty()) return false;
  for (int32_t y = 0; y < cells_y; ++y)
    for (int32_t x = 0; x < cells_x; ++x) {
      if (!is_occupied(x, y)) continue;
      if (!is_occupied(x - 1, y)) map.emplace_back(key(x - 1, y), kRight);
      if (!is_occupied(x + 1, y)) map.emplace_back(key(x + 1, y), kLeft);
      if (!is_occupied(x, y - 1)) map.emplace_back(key(x, y - 1), kAbove);
      if (!is_occupied(x, y + 1)) map.emplace_back(key(x, y + 1), kBelow);
    }
  // One entry per cell with the sides of all its occupied neighbours.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t out = 0;
  // Merges in place; out never passes i, so no unread entry is overwritten.
  for (size_t i = 0; i < map.size(); ++i) {
    if (out > 0 && map[out - 1].first == map[i].first)
      map[out - 1].second |= map[i].second;
    else
      map[out++] = map[i];
  }
  map.resize(out);
  return !map.empty();
}

void FootprintTracer::emit(int index, int32_t x, int32_t y, bool closing) {
  auto out = [this](int32_t px, int32_t py) { polygon.push_back({float(px), float(py)}); };
  if (index == 0) {
    // INT32_MIN matches no corner, so the next call puts out the first point, even one in the
    // middle of a straight edge.
    last_x = last_y = INT32_MIN;
    pending_x = x, pending_y = y;
    return;
  }
  if (x == last_x && y == last_y) {
    if (closing) out(pending_x, pending_y), out(x, y);
    return;
  }
  // Only a point off both lines through the last corner proves the pending one a corner: after
  // (0,1), (1,1), (2,1), the point (2,0) puts out (2,1), and (1,1) is gone.
  if (x != last_x && y != last_y) {
    out(pending_x, pending_y);
    last_x = pending_x, last_y = pending_y;
  }
  pending_x = x, pending_y = y;
  if (closing) out(x, y);
}

// The result points into polygon and holds only until the next call, so trace_all() copies it at
// once.
const FootprintTracer::Point* FootprintTracer::next_polygon(int32_t* count) {
  auto& map = boundary();
  for (auto& [k, flags] : map) {
    // Starts on a cell with an occupied one below and none beside it; the cells above an outline's
    // topmost row are such cells.
    if ((flags & 0xD0) != kBelow || (flags & kVisited)) continue;
    const int32_t sx = key_x(k), sy = key_y(k);
    // First pass: mark the cells and count the turns.
    int32_t x = sx, y = sy;
    uint8_t arrival = kAbove;
    int turns = 0;
    const size_t limit = step_limit();
    size_t steps = 0;
    do {
      uint8_t* f = flags_at(x, y);
      const uint8_t d = direction(*f, arrival);
      // A 0x30 cell is marked only on the pass along its lower side, since its upper side may
      // belong to another outline.
      if (d == kBelow && (*f & 0xD0) == kBelow) *f |= kVisited;
      if (!step(x, y, arrival, d, &turns)) return nullptr;
      if (++steps > limit) {
        std::fprintf(stderr, "ERROR: footprint boundary does not close after %zu steps\n", steps);
        return nullptr;
      }
    } while (!(x == sx && y == sy && arrival == kAbove));
    polygon.clear();
    // An outer outline makes four more right turns than left; a hole's rim sums to -4 and is
    // skipped.
    if (turns != 4) continue;
    // Second pass: the corners.
    int index = 0;
    arrival = kAbove;
    do {
      const uint8_t d = direction(*flags_at(x, y), arrival);
      auto corner = [&](int32_t px, int32_t py) { emit(index++, px, py, false); };
      switch (d) {
        case 0xB0: corner(x, y + 1); [[fallthrough]];
        case 0x90: corner(x, y); [[fallthrough]];
        case 0x10: corner(x + 1, y); break;
        case 0x70: corner(x + 1, y); [[fallthrough]];
        case 0x60: corner(x + 1, y + 1); [[fallthrough]];
        case 0x20: corner(x, y + 1); break;
        case 0xD0: corner(x, y); [[fallthrough]];
        case 0x50: corner(x + 1, y); [[fallthrough]];
        case 0x40: corner(x + 1, y + 1); break;
        case 0xE0: corner(x + 1, y + 1); [[fallthrough]];
        case 0xA0: corner(x, y + 1); [[fallthrough]];
        case 0x80: corner(x, y); break;
      }
      if (!step(x, y, arrival, d, nullptr)) return nullptr;
    } while (!(x == sx && y == sy && arrival == kAbove));
    // The first corner was (sx + 1, sy), so this repeats it: the single cell (0,0) gives (1,1),
    // (1,0), (0,0), (0,1), (1,1).
    emit(index, sx + 1, sy, true);
    *count = int32_t(polygon.size());
    return polygon.data();
  }
  polygon.clear();
  polygon.shrink_to_fit();
  *count = 0;
  return nullptr;
}

std::vector<std::vector<FootprintTracer::Point>> FootprintTracer::trace_all() {
  std::vector<std::vector<Point>> out;
  if (!collect_edges()) return out;
  int32_t n = 0;
  while (const Point* p = next_polygon(&n)) out.emplace_back(p, p + n);
  boundary().clear();
  return out;
}
