// Builds spatial index bytes for tests and benchmarks. The library only
// reads indexes, so this builder is the writer: it lays out the blocks by
// itself, from cells and intervals given by hand or from a cloud of points.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lastest {

struct IndexCell {
  uint32_t number;
  uint32_t point_count;
  std::vector<std::pair<uint32_t, uint32_t>> intervals;  // inclusive point numbers
};

struct IndexBuilder {
  uint32_t levels = 1;
  float min_x = 0, max_x = 1, min_y = 0, max_y = 1;
  bool old_layout = false;  // the quadtree block without its version signature
  uint32_t quadtree_type = 0;
  std::string index_signature = "BKIX";
  std::string quadtree_signature = "BKQT";
  std::string intervals_signature = "BKIV";
  std::vector<IndexCell> cells;

  template <class T>
  static void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  std::string build() const {
    std::string out = index_signature;
    put<uint32_t>(out, 0);
    out += quadtree_signature;
    put(out, quadtree_type);
    if (!old_layout) {
      out += "BKQV";
      put<uint32_t>(out, 0);
    }
    put(out, levels);
    put<uint32_t>(out, 0);
    put<uint32_t>(out, 0);
    put(out, min_x);
    put(out, max_x);
    put(out, min_y);
    put(out, max_y);
    out += intervals_signature;
    put<uint32_t>(out, 0);
    put(out, uint32_t(cells.size()));
    for (const IndexCell& c : cells) {
      put(out, c.number);
      put(out, uint32_t(c.intervals.size()));
      put(out, c.point_count);
      for (auto [s, e] : c.intervals) {
        put(out, s);
        put(out, e);
      }
    }
    return out;
  }

  // The global number of the finest cell that holds (x, y).
  uint32_t finest_cell(double x, double y) const {
    uint32_t side = 1u << levels;
    auto clamp = [side](double v) { return v < 0 ? 0u : v >= side ? side - 1 : uint32_t(v); };
    uint32_t column = clamp((x - min_x) / (max_x - min_x) * side);
    uint32_t row = clamp((y - min_y) / (max_y - min_y) * side);
    uint32_t index = 0;
    for (uint32_t k = 0; k < levels; k++)
      index |= ((column >> k) & 1u) << (2 * k) | ((row >> k) & 1u) << (2 * k + 1);
    return (((1u << (2 * levels)) - 1) / 3) + index;
  }

  // One finest cell per occupied place, with the runs of consecutive point
  // numbers of its points as intervals.
  void index_points(const std::vector<std::pair<double, double>>& xy) {
    std::map<uint32_t, IndexCell> by_cell;
    for (uint32_t i = 0; i < xy.size(); i++) {
      uint32_t number = finest_cell(xy[i].first, xy[i].second);
      IndexCell& c = by_cell[number];
      c.number = number;
      c.point_count++;
      if (!c.intervals.empty() && c.intervals.back().second + 1 == i)
        c.intervals.back().second = i;
      else
        c.intervals.push_back({i, i});
    }
    cells.clear();
    for (auto& [number, c] : by_cell) cells.push_back(std::move(c));
  }
};

}  // namespace lastest
