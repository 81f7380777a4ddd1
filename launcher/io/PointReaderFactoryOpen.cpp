// Opening a configured reader for the next input.
#include <cstdio>
#include <cstring>

#include "Messages.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_bin.h"
#include "PointReader_cached.h"
#include "PointReader_dtm.h"
#include "PointReader_joined.h"
#include "PointReader_las_requantise.h"
#include "PointReader_neighbours.h"
#include "PointReader_qfit.h"
#include "PointReader_shp.h"
#include "PointReader_txt.h"
#include "PointReader_txt2.h"
#include "MatrixOperation.h"
#include "PointReader_tee.h"
#include "PointTransform.h"
#include "SpatialIndex.h"

// The reader formats by the texts the file names contain.
using Format = PointReader_joined::Kind;

// Returns a reader for the next input, or null. Null can mean that no input is left or that one
// failed to open; a failed open is also reported through sink_. A listed file has already moved
// file_index on by the time it fails, so calling again goes on to the file after it. A given name
// is opened in place of the next listed file and leaves file_index alone, unless restart sets it
// back to 0.
PointReader* PointReaderFactory::open(const char* name, bool restart) {
  // The same filter and transform objects serve one reader after another, so both are reset before
  // the next input starts.
  if (filter) filter->reset();
  if (transform) transform->reset();

  // Standard input is considered only when no file is listed and no name is given. Clearing
  // stdin_pending before the read makes it a one-time source: the next call without a name finds
  // it false and returns null, even if this read fails.
  if (file_count() == 0 && !name) {
    if (!stdin_pending) return nullptr;
    stdin_pending = false;
    populate_header = true;
    if (text_input) {
      PointReader_txt2* reader = new_text_reader();
      if (!reader->open_stream(stdin, nullptr, uint8_t(text_character), parse_string ? parse_string->c_str() : nullptr, skip_lines,
                               false)) {
        report_error(sink_, "cannot read text points from standard input");
        delete reader;
        return nullptr;
      }
      if (source_start != 0)
        reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
      hand_over(reader, false);
      return wrap(reader);
    }
    PointReader_las* reader = new_las_reader(false);
    reader->set_message_sink(sink_);
    if (!reader->open_stdio(stdin, 0, decompress_mask)) {
      report_error(sink_, "cannot read LAS points from standard input");
      delete reader;
      return nullptr;
    }
    hand_over(reader, true);
    return wrap(reader);
  }

  // A named or listed input cancels a pending standard input. With an empty list, a call without a
  // name that follows a named one therefore returns null instead of turning to standard input.
  stdin_pending = false;
  if (file_index >= file_count() && !name) return nullptr;
  // Merging is tested before neighbours, so when both are asked for the files become one stream
  // and the margin plays no part. A single file normally takes the ordinary path, but with IDs
  // present it still goes through the joined reader, because open_merged() is where the IDs are
  // passed on.
  if (!name && merge && (file_count() >= 2 || main_.have_ids)) return open_merged();
  // Two listed files are enough here without a separate neighbour list: each becomes the main file
  // in turn, with the others as candidates.
  if (neighbour_margin > 0 && (file_count() >= 2 || neighbour_count() > 0)) return open_neighbours(name, restart);
  if (name) {
    file_name = name;
    if (restart) file_index = 0;
  } else {
    file_name = main_.names[file_index++];
  }
  // For a listed file, file_index already points one past the file being opened. With source_shift
  // -1 and source_start 10, the first file has file_index 1 and gets -1 + 1 + 10 = 10, the second
  // gets 11. The cast keeps 16 bits, so a sum of 65537 becomes 1. The open functions write the
  // same sum into the reader's header.
  if (source_start != 0) {
    if (!transform) transform = std::make_unique<PointTransform>();
    transform->set_point_source(uint16_t(source_shift + int32_t(file_index) + source_start));
  }
  const Format format = reader_kind_of(file_name);
  PointReader* reader = nullptr;
  if (format == Format::text) {
    // open_text() may create the transform for a grid's own matrix, so hand_over() has to come
    // after it. Called earlier, it would find no transform and the reader would miss the matrix.
    reader = open_text();
    if (!reader) return nullptr;
    hand_over(reader, false);
    return wrap(reader);
  }
  switch (format) {
    case Format::las: reader = open_las(file_name.c_str()); break;
    case Format::ply: reader = open_ply(); break;
    default: reader = open_format(int(format), reader_kind_name(format)); break;
  }
  if (!reader) return nullptr;
  hand_over(reader, format == Format::las);
  return wrap(reader);
}

// The binary point, shapefile, raster and QFIT readers: the variant by the
// new values, opened by name; a spatial index beside binary point and QFIT
// files, which can seek.
PointReader* PointReaderFactory::open_format(int format, const char* what) {
  const char* name = file_name.c_str();
  const auto& s = new_scale;
  const auto& o = new_offset;
  PointReader* reader = nullptr;
  bool opened = false, indexable = false;
  // Stores the reader in the common base pointer before open() runs, so the failure branch below
  // can delete it whichever format it was. The generic parameter keeps the concrete type, which
  // lets each case call its own open(), such as the one for asc that also takes grid_comma. The
  // sink is set first so that messages from open() can reach it.
  auto start = [&](auto* r) {
    reader = r;
    r->set_message_sink(sink_);
    return r;
  };
  switch (Format(format)) {
    case Format::bin:
      opened = start(new_reader_variant<PointReader_bin, PointReader_bin_rescale, PointReader_bin_reoffset,
                                 PointReader_bin_rescale_reoffset>(s, o))->open(name);
      indexable = true;
      break;
    case Format::qfit:
      opened = start(new_reader_variant<PointReader_qfit, PointReader_qfit_rescale, PointReader_qfit_reoffset,
                                 PointReader_qfit_rescale_reoffset>(s, o))->open(name);
      indexable = true;
      break;
    case Format::shp:
      opened = start(new_reader_variant<PointReader_shp, PointReader_shp_rescale, PointReader_shp_reoffset,
                                 PointReader_shp_rescale_reoffset>(s, o))->open(name);
      break;
    case Format::asc:
      opened = start(new_reader_variant<PointReader_asc, PointReader_asc_rescale, PointReader_asc_reoffset,
                                 PointReader_asc_rescale_reoffset>(s, o))->open(name, grid_comma);
      break;
    case Format::bil:
      opened = start(new_reader_variant<PointReader_bil, PointReader_bil_rescale, PointReader_bil_reoffset,
                                 PointReader_bil_rescale_reoffset>(s, o))->open(name);
      break;
    case Format::dtm:
      opened = start(new_reader_variant<PointReader_dtm, PointReader_dtm_rescale, PointReader_dtm_reoffset,
                                 PointReader_dtm_rescale_reoffset>(s, o))->open(name);
      break;
    default: return nullptr;  // LAS, PLY and text have their own paths
  }
  if (!opened) {
    report_error(sink_, "cannot open the %s file '%s'", what, name);
    delete reader;
    return nullptr;
  }
  // Formats that leave indexable false never look for an index. For the others a missing index is
  // no error: the unique_ptr frees the unused object and the reader goes on without one.
  if (indexable) {
    auto index = std::make_unique<SpatialIndex>();
    index->set_message_sink(sink_);
    if (index->read_beside(name)) reader->set_index(index.release());
  }
  if (source_start != 0)
    reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
  return reader;
}

// The variant by the new scale factors and offsets; automatic offsets only
// for files opened by name.
PointReader_las* PointReaderFactory::new_las_reader(bool use_auto_offset) const {
  // The zeros never reach a reader, since s is passed on only where new_scale is set and has
  // overwritten them.
  double s[3] = {0, 0, 0};
  if (new_scale) std::copy(new_scale->begin(), new_scale->end(), s);
  // Explicit offsets are tested first and so win over automatic ones. With a new scale, new
  // offsets and auto_offset all set, the six-number reader is built and auto_offset has no effect.
  if (new_offset) {
    const std::vector<double>& o = *new_offset;
    if (new_scale) return new PointReader_las_rescale_reoffset(s[0], s[1], s[2], o[0], o[1], o[2]);
    return new PointReader_las_reoffset(o[0], o[1], o[2]);
  }
  // The same two classes serve automatic offsets through constructors that take no offsets.
  // Reaching this point means no explicit offsets were given.
  if (use_auto_offset && auto_offset) {
    if (new_scale) return new PointReader_las_rescale_reoffset(s[0], s[1], s[2]);
    return new PointReader_las_reoffset();
  }
  if (new_scale) return new PointReader_las_rescale(s[0], s[1], s[2]);
  return new PointReader_las();
}

PointReader* PointReaderFactory::open_las(const char* name) {
  PointReader_las* reader = new_las_reader(true);
  reader->set_message_sink(sink_);
  if (!reader->open_file(name, io_buffer_size, 0, decompress_mask)) {
    report_error(sink_, "cannot open the LAS file '%s'", name);
    delete reader;
    return nullptr;
  }
  // The index is looked for only once the file itself is open. release() gives it up to the reader
  // when it was read; otherwise it is freed at the end of this function.
  auto index = std::make_unique<SpatialIndex>();
  index->set_message_sink(sink_);
  if (index->read_beside(name)) reader->set_index(index.release());
  // Numbering by file takes precedence over the ID stored in the file. In the second case the ID
  // can be passed to the transform only now, because it comes from the header of the opened file.
  // The transform is there because parse() creates one whenever source_from_header is set.
  if (source_start != 0)
    reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
  else if (source_from_header && transform)
    transform->set_point_source(reader->header.file_source_ID);
  return reader;
}

// The text reader with the presets, the intensity and scan-angle settings,
// the new scale factors and offsets and the attribute slots.
PointReader_txt2* PointReaderFactory::new_text_reader() const {
  auto* reader = new PointReader_txt2();
  reader->set_message_sink(sink_);
  // The point list preset excludes the other two, while the grid and the grid transform presets
  // can both be applied to one reader.
  if (text_mode_1) {
    reader->set_point_list_preset();
  } else {
    if (text_mode_2) reader->set_grid_preset();
    if (text_mode_3) reader->set_grid_transform_preset();
  }
  // An offset of 0 and a scale of 1 change nothing, so they stand for "not set" and the reader
  // keeps its own defaults.
  if (intensity_offset != 0) reader->set_intensity_offset(intensity_offset);
  if (intensity_scale != 1) reader->set_intensity_scale(intensity_scale);
  if (scan_angle_offset != 0) reader->set_scan_angle_offset(scan_angle_offset);
  if (scan_angle_scale != 1) reader->set_scan_angle_scale(scan_angle_scale);
  reader->set_scale_factors(new_scale ? new_scale->data() : nullptr);
  reader->set_offsets(new_offset ? new_offset->data() : nullptr);
  // Attributes are added before the caller opens the reader, in the order they were configured. A
  // missing name or description is passed as null.
  for (const Attribute& a : attributes)
    reader->add_attribute(a.type, a.name ? a.name->c_str() : nullptr, a.description ? a.description->c_str() : nullptr,
                          a.scale, a.offset, a.second_scale, a.second_offset, a.no_data);
  return reader;
}

PointReader* PointReaderFactory::open_text() {
  PointReader_txt2* reader = new_text_reader();
  if (!reader->open(file_name.c_str(), uint8_t(text_character), parse_string ? parse_string->c_str() : nullptr,
                    skip_lines,
                    populate_header)) {
    report_error(sink_, "cannot read text points from '%s'", file_name.c_str());
    delete reader;
    return nullptr;
  }
  if (source_start != 0)
    reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
  if (filter) reader->set_filter(filter.get());
  // A scanner grid with its transformation: the transform applies it. One
  // operation serves every file; each file gives it its own values.
  if (reader->carries_transformation()) {
    // Creating the transform here is enough to have it applied, since open() passes it to the
    // reader through hand_over() afterwards.
    if (!transform) transform = std::make_unique<PointTransform>();
    // The cast gives null for every other kind of operation, so the loop ends at the first matrix
    // or after the last operation.
    MatrixOperation* matrix = nullptr;
    for (uint32_t i = 0; i < transform->operation_count() && !matrix; i++)
      matrix = dynamic_cast<MatrixOperation*>(transform->operation(i));
    // Appending for every file would pile up matrices, and the points of the third file would also
    // be moved by those of the first two. Replacing the values keeps a single matrix at its place
    // among the operations.
    if (matrix)
      matrix->set_matrix(reader->transformation);
    else
      transform->append_operation(new MatrixOperation(reader->transformation));
  }
  return reader;
}

PointReader* PointReaderFactory::open_ply() {
  // Only the intensity settings, scale factors and offsets apply here. The scan-angle settings,
  // parse string, skipped lines and attributes are not passed on for PLY input.
  auto* reader = new PointReader_txt();
  reader->set_message_sink(sink_);
  if (intensity_offset != 0) reader->set_intensity_offset(intensity_offset);
  if (intensity_scale != 1) reader->set_intensity_scale(intensity_scale);
  reader->set_scale_factors(new_scale ? new_scale->data() : nullptr);
  reader->set_offsets(new_offset ? new_offset->data() : nullptr);
  if (!reader->open(file_name.c_str(), uint8_t(text_character), populate_header)) {
    report_error(sink_, "cannot read PLY vertices from '%s'", file_name.c_str());
    delete reader;
    return nullptr;
  }
  if (source_start != 0)
    reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
  return reader;
}

// All listed files as one stream.
PointReader* PointReaderFactory::open_merged() {
  auto* reader = new PointReader_joined();
  // Everything the joined reader needs for its files is set before open(), because it opens them
  // itself and the format branches of open() are not used.
  reader->set_message_sink(sink_);
  reader->set_scale_factors(new_scale ? new_scale->data() : nullptr);
  reader->set_offsets(new_offset ? new_offset->data() : nullptr);
  reader->set_parse_string(parse_string ? parse_string->c_str() : nullptr);
  reader->set_skip_lines(skip_lines);
  reader->set_populate_header(populate_header);
  reader->set_keep_tiling(keep_tiling);
  reader->set_intensity_offset(intensity_offset);
  reader->set_intensity_scale(intensity_scale);
  reader->set_scan_angle_offset(scan_angle_offset);
  reader->set_scan_angle_scale(scan_angle_scale);
  reader->set_io_buffer_size(io_buffer_size);
  // The member itself is the loop counter, so it ends at file_count(). That is what makes the next
  // open() without a name return null instead of merging the same files again.
  for (file_index = 0; file_index < file_count(); file_index++) {
    // A null pointer means that this file has no ID, and it is then added without one.
    const int32_t* id = file_id_at(file_index);
    if (id)
      reader->add_file(name_at(file_index), *id);
    else
      reader->add_file(name_at(file_index));
  }
  // Not a path: the text fills the place of the name in the messages of wrap().
  file_name = "the listed files";
  if (!reader->open()) {
    report_error(sink_, "cannot merge the %u listed files", file_count());
    delete reader;
    return nullptr;
  }
  // The numbering is left to the joined reader, since one call here covers many files and a single
  // number in the transform could not tell them apart.
  if (source_start != 0) reader->set_source_numbering(source_start);
  if (source_from_header) reader->set_source_from_header(true);
  hand_over(reader, false);
  return wrap(reader);
}

// The main file and the neighbours within the margin: by the files'
// rectangles through the trees where the lists have them, else all others.
PointReader* PointReaderFactory::open_neighbours(const char* name, bool restart) {
  auto* reader = new PointReader_neighbours();
  reader->set_message_sink(sink_);
  reader->set_margin(neighbour_margin);
  reader->set_scale_factors(new_scale ? new_scale->data() : nullptr);
  reader->set_offsets(new_offset ? new_offset->data() : nullptr);
  reader->set_parse_string(parse_string ? parse_string->c_str() : nullptr);
  reader->set_skip_lines(skip_lines);
  reader->set_populate_header(populate_header);
  reader->set_intensity_offset(intensity_offset);
  reader->set_intensity_scale(intensity_scale);
  reader->set_scan_angle_offset(scan_angle_offset);
  reader->set_scan_angle_scale(scan_angle_scale);
  std::vector<std::string> chosen;
  // Keeps the main file from being its own neighbour, which would bring in its points twice. The
  // names are compared as text, and file_name must be set before the first call.
  auto add_unless_main = [&](const std::string& candidate) {
    if (candidate != file_name) chosen.push_back(candidate);
  };
  if (name) {
    file_name = name;
    if (restart) file_index = 0;
    // A name given by the caller has no list index and so no stored rectangle to search with.
    // Every listed file and neighbour other than the file itself is taken.
    for (const auto& n : main_.names) add_unless_main(n);
    for (const auto& n : neighbours_.names) add_unless_main(n);
  } else {
    file_name = main_.names[file_index];
    Rectangle extent{};
    bool has_extent = file_extent_at(file_index, extent);
    double m = neighbour_margin;
    // Adds the files of one list that may lie within the margin. The tree is used only if it has
    // one entry per name, because its results are indices into names; with 10 names and 9
    // rectangles it could miss a file. It is built on first use.
    auto query = [&](FileList& list, bool skip_main_index) {
      bool tree_usable = list.tree && list.tree->count() == int32_t(list.names.size()) &&
                         (list.tree->is_built() || list.tree->build());
      // Without a rectangle for the main file or a usable tree, nothing can be ruled out, so the
      // whole list is added.
      if (!has_extent || !tree_usable) {
        for (uint32_t i = 0; i < list.names.size(); i++)
          if (!(skip_main_index && i == file_index)) add_unless_main(list.names[i]);
        return;
      }
      // The main file's rectangle is widened by the margin on each side: x from 0 to 100 with a
      // margin of 10 searches from -10 to 110.
      list.tree->query(extent.min_x - m, extent.min_y - m, extent.max_x + m, extent.max_y + m);
      int32_t index;
      if (list.tree->first())
        while (list.tree->next(index))
          if (!(skip_main_index && uint32_t(index) == file_index)) add_unless_main(list.names[size_t(index)]);
    };
    // An index equal to file_index means the main file only in the main list. In the neighbour
    // list the same index belongs to another file, so only the name is compared there.
    query(main_, true);
    query(neighbours_, false);
    // Moved on only after the queries, which still compare against the main file's index, and
    // before the reader opens, so a failure does not repeat the same file.
    file_index++;
  }
  reader->set_main_file(file_name.c_str());
  for (const auto& n : chosen) reader->add_neighbour_file(n.c_str());
  if (filter) reader->set_filter(filter.get());
  if (transform) reader->set_transform(transform.get());
  if (option_set) reader->set_option_set(option_set.get());
  if (!reader->open()) {
    report_error(sink_, "cannot read '%s' with its %zu neighbours", file_name.c_str(), chosen.size());
    delete reader;
    return nullptr;
  }
  // The areas are set once the reader is open, in the same order as for the other readers that are
  // not LAS. This path does not go through hand_over().
  if (tile) reader->inside_tile(tile->ll_x, tile->ll_y, tile->size);
  if (circle) reader->inside_circle(circle->centre_x, circle->centre_y, circle->radius);
  if (rectangle) reader->inside_rectangle(rectangle->min_x, rectangle->min_y, rectangle->max_x, rectangle->max_y);
  return wrap(reader);
}

// Filter, transform, option set, then the areas: the LAS reader takes one,
// the rectangle before the tile before the circle; the other readers take
// each in the order tile, circle, rectangle (the last one set holds).
void PointReaderFactory::hand_over(PointReader* reader, bool las) {
  // get() lends the objects and the factory goes on owning them, which is how the next reader can
  // be given the same ones.
  if (filter) reader->set_filter(filter.get());
  if (transform) reader->set_transform(transform.get());
  if (option_set) reader->set_option_set(option_set.get());
  if (!las) {
    if (tile) reader->inside_tile(tile->ll_x, tile->ll_y, tile->size);
    if (circle) reader->inside_circle(circle->centre_x, circle->centre_y, circle->radius);
    if (rectangle)
      reader->inside_rectangle(rectangle->min_x, rectangle->min_y, rectangle->max_x, rectangle->max_y);
  } else if (rectangle) {
    reader->inside_rectangle(rectangle->min_x, rectangle->min_y, rectangle->max_x, rectangle->max_y);
  } else if (tile) {
    reader->inside_tile(tile->ll_x, tile->ll_y, tile->size);
  } else if (circle) {
    reader->inside_circle(circle->centre_x, circle->centre_y, circle->radius);
  }
}

// Takes over an opened reader and returns the outermost one, so callers must use the result and
// not the pointer they passed in. If a wrapper fails to open, the result is null.
PointReader* PointReaderFactory::wrap(PointReader* reader) {
  if (stored) {
    auto* cached = new PointReader_cached();
    cached->set_message_sink(sink_);
    if (!cached->open(reader)) {
      report_error(sink_, "cannot keep the points of '%s' in memory", file_name.c_str());
      delete cached;  // deletes the inner reader too
      return nullptr;
    }
    reader = cached;
  }
  // Comes after the memory copy, so with both options set the tee reads from the cached reader and
  // is the one the caller gets.
  if (pipe_on) {
    auto* tee = new PointReader_tee();
    tee->set_message_sink(sink_);
    if (!tee->open(reader)) {
      report_error(sink_, "cannot pipe the points of '%s' on", file_name.c_str());
      delete tee;
      return nullptr;
    }
    reader = tee;
  }
  return reader;
}
