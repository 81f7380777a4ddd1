/*
 * Chooses one of five polyline writers by format word and hands it an opened output stream. The
 * format is either set directly or guessed from the file name, so open must come after that
 * choice. Without a file name the output goes to standard output. Failures end in a null pointer,
 * and a stream that no writer took over is discarded unless it is standard output.
 */
#include "SLwriterFactory.h"

#include "FormatNames.h"
#include "SLwriter_kml.h"
#include "SLwriter_poly.h"
#include "SLwriter_shp.h"
#include "SLwriter_sla.h"
#include "SLwriter_slb.h"
#include "Streams.h"

namespace ostvale {
namespace {

template <class Writer, class... Args>
std::unique_ptr<SLwriter> open_writer(FILE* stream, const Args&... args) {
  auto writer = std::make_unique<Writer>();
  if (writer->open(stream, args...)) return writer;
  // a writer that fails to open has not taken the stream over
  if (stream != stdout) discard_stream(stream);
  return nullptr;
}

}  // namespace

void SLwriterFactory::set_file_name(const std::string& name) {
  file_name = name;
  // A format set beforehand wins: with "kml" chosen, a name ending in .shp leaves it at "kml".
  if (!format) format = guess_format(name, {"sla", "slb", "kml", "shp", "poly"});
}

std::unique_ptr<SLwriter> SLwriterFactory::open() {
  if (!format) {
    if (file_name) {
      std::fprintf(stderr, "ERROR: could not guess file format from file name '%s'\n", file_name->c_str());
    } else {
      std::fputs("ERROR: neither a file name nor a file format were specified\n", stderr);
    }
    return nullptr;
  }
  const char* mode = is_binary_format(*format) ? "wb" : "w";
  FILE* stream = stdout;
  if (file_name) {
    // Checked before open_output, so that a refused name does not leave a file behind.
    if (is_gzipped_name(*file_name)) {
      std::fprintf(stderr, "ERROR: cannot open '%s': compressed output is not supported\n", file_name->c_str());
      return nullptr;
    }
    // A shapefile's headers are filled in at the end.
    stream = open_output(*file_name, mode, *format == "shp");
    if (!stream) return nullptr;  // open_output said why
  }
  if (*format == "sla") return open_writer<SLwriter_sla>(stream);
  if (*format == "slb") return open_writer<SLwriter_slb>(stream);
  if (*format == "kml") return open_writer<SLwriter_kml>(stream);
  if (*format == "shp") return open_writer<SLwriter_shp>(stream, file_name.value_or(std::string()));
  if (*format == "poly") return open_writer<SLwriter_poly>(stream);
  std::fprintf(stderr, "ERROR: cannot determine the writer for format '%s'\n", format->c_str());
  if (stream != stdout) discard_stream(stream);
  return nullptr;
}

}  // namespace ostvale
