#include "SLreaderFactory.h"

#include <cerrno>
#include <cstring>

#include "Fatal.h"
#include "FormatNames.h"
#include "InputFileOpen.h"
#include "SLreader_poly.h"
#include "SLreader_shp.h"
#include "SLreader_sla.h"
#include "SLreader_slb.h"
#include "Streams.h"

namespace ostvale {
namespace {

template <class Reader, class... Args>
std::unique_ptr<SLreader> open_reader(FILE* stream, Args... args) {
  auto reader = std::make_unique<Reader>();
  try {
    if (reader->open(stream, args...)) return reader;
  } catch (const FatalExit&) {
    reader->abandon();
    throw;
  }
  reader->abandon();
  return nullptr;
}

}  // namespace

std::unique_ptr<SLreader> SLreaderFactory::open() {
  if (!format) {
    if (!file_name) {
      std::fputs("ERROR: neither a file name nor a file format were specified\n", stderr);
      return nullptr;
    }
    format = guess_format(*file_name, {"sla", "slb", "shp", "poly"});
    if (!format) {
      std::fprintf(stderr, "ERROR: could not guess file format from file name '%s'\n", file_name->c_str());
      return nullptr;
    }
  }
  const char* mode = is_binary_format(*format) ? "rb" : "r";
  FILE* stream = stdin;
  if (file_name && is_gzipped_name(*file_name)) {
    stream = fopen_gzipped(file_name->c_str(), mode);
    if (!stream) {
      std::fprintf(stderr, "ERROR: cannot open file '%s': %s\n", file_name->c_str(), std::strerror(errno));
      return nullptr;
    }
  } else if (file_name) {
    // Opened as every program of the project opens a file it reads
    // (InputFileOpen.h): a FIFO, a device or this run's own output refused.
    std::string reason;
    stream = posixplat::fopen_input_file(file_name->c_str(), nullptr, nullptr, &reason);
    if (!stream) {
      std::fprintf(stderr, "ERROR: cannot open file '%s': %s\n", file_name->c_str(), reason.c_str());
      return nullptr;
    }
  }
  // An input without a single byte (an empty file, a folder, a compressed
  // file that does not decompress) says so instead of failing some format's
  // open without a word.
  const std::string shown = file_name ? "input file '" + *file_name + "'" : std::string("standard input");
  errno = 0;
  int first = std::getc(stream);
  if (first == EOF) {
    int error = std::ferror(stream) ? errno : 0;
    // A failed decompression is told by close_stream.
    bool closed = stream == stdin || close_stream(stream);
    if (error) {
      std::fprintf(stderr, "ERROR: cannot read %s: %s\n", shown.c_str(), std::strerror(error));
    } else if (closed) {
      std::fprintf(stderr, "ERROR: %s is empty\n", shown.c_str());
    }
    return nullptr;
  }
  std::ungetc(first, stream);
  if (*format == "sla") return open_reader<SLreader_sla>(stream);
  if (*format == "slb") return open_reader<SLreader_slb>(stream);
  if (*format == "shp") return open_reader<SLreader_shp>(stream, shown);
  if (*format == "poly") return open_reader<SLreader_poly>(stream, first_vertex_offset);
  std::fprintf(stderr, "ERROR: cannot determine the reader for format '%s'\n", format->c_str());
  if (stream != stdin) close_stream(stream);
  return nullptr;
}

}  // namespace ostvale
