/*
 * Reads the inner stream only as far as needed to find a line that can be delivered. pull files
 * one inner element into the vertex table or the waiting queue, resolve counts the decided
 * endpoints of a line, and make_ready moves decided lines to the ready queue. fetch takes one
 * ready line and numbers its vertices, and read_element then hands out the new vertices before the
 * line itself.
 */
#include "PreAsCompactPre.h"

namespace ostvale {

PreAsCompactPre::PreAsCompactPre()
    : vertex_pool(1024, "FATAL ERROR: malloc for vertex buffer failed\n"),
      line_pool(2048, "FATAL ERROR: malloc for line buffer failed\n") {}

PreAsCompactPre::~PreAsCompactPre() = default;

bool PreAsCompactPre::open(std::unique_ptr<SLreader> reader, bool keep) {
  inner = std::move(reader);
  if (!inner || inner->post_order) return false;
  keep_order = keep;
  nverts = inner->nverts;
  nlines = inner->nlines;
  offset_d = inner->offset_d;
  bb_min_f = inner->bb_min_f;
  bb_max_f = inner->bb_max_f;
  v_count = l_count = 0;
  table = std::make_unique<IndexTable<FilterVertex>>();
  waiting = std::make_unique<IndexedQueue<FilterLine>>();
  ready = std::make_unique<IndexedQueue<FilterLine>>();
  return true;
}

void PreAsCompactPre::make_ready(FilterLine* line) {
  if (!keep_order) {
    waiting->remove(line);
    ready->push(line);
    return;
  }
  if (waiting->front() != line) return;
  while (waiting->size() && waiting->front()->resolved >= 2) {
    ready->push(waiting->front());
    waiting->drop_front();
  }
}

void PreAsCompactPre::resolve(FilterLine* line) {
  // Tests for exactly 2 because a line from a vertex to itself with both references final gets
  // here a third time and must not be queued twice.
  if (++line->resolved == 2 && waiting) make_ready(line);
}

int PreAsCompactPre::pull() {
  if (!waiting) return 0;
  switch (inner->read_element()) {
    case SL_VERTEX: {
      FilterVertex* v = vertex_pool.take();
      *v = FilterVertex{inner->v_pos, -1, nullptr, 0, false};
      // A repeated index keeps its first position, and the new record goes straight back to the
      // pool.
      if (!table->insert(inner->v_idx, v)) vertex_pool.give(v);
      return 1;
    }
    case SL_LINE: {
      FilterVertex* v[2] = {table->find(inner->l_idx[0]), table->find(inner->l_idx[1])};
      if (!v[0] || !v[1]) {
        std::fputs("FATAL ERROR: line vertex not in hash. corrupt pre-order lines.\n", stderr);
        return -1;
      }
      FilterLine* line = line_pool.take();
      *line = FilterLine{0, {v[0], v[1]}, 0};
      // Queued before its endpoints are examined, since resolve below may already take this line
      // out again.
      waiting->push(line);
      for (int i = 0; i < 2; i++) {
        if (i == 0 || v[1] != v[0]) v[i]->pending++;
        // A newer line proves that the vertex's previous line was not its last, which decides that
        // endpoint.
        if (v[i]->last_line) resolve(v[i]->last_line);
        v[i]->last_line = line;
        if (inner->l_fin[i]) {
          v[i]->closed = true;
          resolve(line);
          // Only the table entry goes; the record must live on, because undelivered lines still
          // point to it.
          table->remove(inner->l_idx[i]);
        }
      }
      return 1;
    }
    case SL_FINALIZED_VERTEX: {
      FilterVertex* v = table->remove(inner->f_idx);
      if (!v) {
        std::fputs("FATAL ERROR: finalized vertex not in hash. corrupt pre-order mesh.\n", stderr);
        return -1;
      }
      if (v->last_line) {
        v->closed = true;
        resolve(v->last_line);
      } else {
        vertex_pool.give(v);  // no line uses it: it is never delivered
      }
      return 1;
    }
    case SL_END:
      // no line follows: the lines still waiting are the last ones
      while (FilterVertex* v = table->remove_first()) v->closed = true;
      if (waiting->size() == 0) {
        waiting.reset();
        return 0;
      }
      if (ready->size() == 0) {
        ready.swap(waiting);
      } else {
        while (FilterLine* line = waiting->pop()) ready->push(line);
      }
      // Without a waiting queue the next pull reports the end and does not read inner again.
      waiting.reset();
      return 1;
    default:
      return 1;
  }
}

int PreAsCompactPre::fetch() {
  while (ready->size() == 0) {
    int r = pull();
    if (r <= 0) return r;
  }
  FilterLine* line = ready->pop();
  line_due = true;
  for (int i = 0; i < 2; i++) {
    FilterVertex* w = line->v[i];
    if (w->out_index == -1) {
      // v_count rises only on delivery, so with 5 vertices already out, two new ones get 5 and 6.
      w->out_index = v_count + new_count;
      new_list[new_count++] = i;
    }
    l_idx[i] = w->out_index;
    positions[i] = w->pos;
    // The line delivered last among the vertex's lines ends it. Without kept
    // order that need not be its last line of the input: a line resolved
    // early may leave before an earlier line that uses the same vertex.
    if (i == 0 || w != line->v[0]) w->pending--;
    l_fin[i] = w->closed && w->pending == 0;
    if (l_fin[i]) fin_list[fin_count++] = i;
  }
  // a vertex ended here goes back to the pool (once, also for a line from a
  // vertex to itself); its position was copied above
  for (int i = 0; i < 2; i++)
    if (l_fin[i] && (i == 0 || line->v[1] != line->v[0])) vertex_pool.give(line->v[i]);
  line_pool.give(line);
  return 1;
}

int PreAsCompactPre::read_element() {
  if (new_pos >= new_count && !line_due) {
    new_count = new_pos = fin_count = fin_pos = 0;
    int r = fetch();
    if (r <= 0) return r;
  }
  if (new_pos < new_count) {
    int i = new_list[new_pos++];
    v_idx = l_idx[i];
    v_pos = positions[i];
    v_count++;
    return SL_VERTEX;
  }
  line_due = false;
  l_count++;
  return SL_LINE;
}

int PreAsCompactPre::read_element_split() {
  // Finalisations wait until the line is out, and are read from l_idx before the next fetch
  // overwrites it.
  if (new_pos >= new_count && !line_due && fin_pos < fin_count) {
    f_idx = l_idx[fin_list[fin_pos++]];
    return SL_FINALIZED_VERTEX;
  }
  return read_element();
}

void PreAsCompactPre::close(bool close_file) {
  if (inner) {
    inner->close(close_file);
    input_failed = inner->input_failed;
  }
  table.reset();
  waiting.reset();
  ready.reset();
  vertex_pool.release();
  line_pool.release();
  finish_close(false);
}

void PreAsCompactPre::abandon() {
  if (inner) inner->abandon();
  v_count = l_count = -1;
}

}  // namespace ostvale
