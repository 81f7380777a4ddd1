#include "Ostvale.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "Fatal.h"
#include "PreAsCompactPre.h"
#include "SLreaderFactory.h"
#include "SLwriterFactory.h"
#include "Simplifier.h"

#ifndef OSTVALE_CONTACT
#define OSTVALE_CONTACT "support"
#endif

namespace ostvale {
namespace {

[[noreturn]] void usage() {
  std::fprintf(stderr, "ostvale usage error. contact '%s'\n", OSTVALE_CONTACT);
  fatal_exit(1);
}

// The reader and writer of a run; a run that ends early drops its output.
struct RunStreams {
  std::unique_ptr<SLreader> reader;
  std::unique_ptr<SLwriter> writer;
  bool finished = false;

  ~RunStreams() {
    if (finished) return;
    if (writer) writer->abandon();
    if (reader) reader->abandon();
  }
};

// A threshold: a finite number, not negative.
float number_after(int argc, char** argv, int i) {
  float value;
  char rest;
  if (i + 1 >= argc || std::sscanf(argv[i + 1], "%f%c", &value, &rest) != 1 || !std::isfinite(value) ||
      value < 0)
    usage();
  return value;
}

int run_checked(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("ERROR: there is no input\n", stderr);
    usage();
  }
  if (std::strcmp(argv[1], "-h") == 0) usage();

  std::optional<SLreaderFactory> reader_factory;
  std::optional<SLwriterFactory> writer_factory;
  // "-i name" or "-o name" names a file, "-iword" or "-oword" a format
  auto take = [&](auto& factory, int& i) {
    if (!factory) factory.emplace();
    if (argv[i][2] != '\0') {
      factory->set_format(argv[i] + 2);
    } else if (i + 1 < argc) {
      factory->set_file_name(argv[++i]);
    } else {
      usage();
    }
  };
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "-i", 2) == 0) {
      take(reader_factory, i);
    } else if (std::strncmp(argv[i], "-o", 2) == 0) {
      take(writer_factory, i);
    }
  }
  if (!reader_factory) {
    std::fputs("ERROR: there is no input\n", stderr);
    usage();
  }
  if (!writer_factory) usage();

  float min_length_sq = 0, min_area = 0;
  bool compact = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-i") == 0 || std::strcmp(arg, "-o") == 0) {
      i++;
    } else if (std::strncmp(arg, "-i", 2) == 0 || std::strncmp(arg, "-o", 2) == 0) {
    } else if (std::strcmp(arg, "-length") == 0) {
      float length = number_after(argc, argv, i++);
      min_length_sq = length * length;
    } else if (std::strcmp(arg, "-area") == 0) {
      min_area = number_after(argc, argv, i++);
    } else if (std::strcmp(arg, "-compact") == 0) {
      compact = true;
    } else {
      usage();
    }
  }
  if (min_length_sq == 0 && min_area == 0) min_area = 1.0f;

  RunStreams s;
  // A reader that cannot open its input has said why: no usage text after it.
  s.reader = reader_factory->open();
  if (!s.reader) return 1;
  if (!s.reader->post_order && compact) {
    std::fputs("WARNING: applying filter PreAsCompactPre...\n", stderr);
    auto filter = std::make_unique<PreAsCompactPre>();
    filter->open(std::move(s.reader), true);
    s.reader = std::move(filter);
  }
  s.writer = writer_factory->open();
  if (!s.writer) return 1;

  if (min_length_sq != 0)
    std::fprintf(stderr, "removing segments shorter than %g units ...\n", std::sqrt(min_length_sq));
  if (min_area != 0)
    std::fprintf(stderr, "removing bumps with less area than %g square units ...\n", min_area);

  SLreader& reader = *s.reader;
  SLwriter& writer = *s.writer;
  if (reader.offset_d) writer.set_offset(reader.offset_d->data());
  if (reader.bb_min_f && reader.bb_max_f)
    writer.set_boundingbox(reader.bb_min_f->data(), reader.bb_max_f->data());

  bool read_ok = Simplifier(writer, min_length_sq, min_area).run(reader);
  // The input is closed first: a damaged compressed file shows only then.
  // The output of a run that read damaged input is dropped, so an older
  // file of that name stays as it was.
  reader.close(true);
  read_ok = read_ok && !reader.input_failed;
  bool written = false;
  if (read_ok) {
    written = writer.close(true);
  } else {
    writer.abandon();
  }
  s.finished = true;
  return read_ok && written ? 0 : 1;
}

}  // namespace

int run(int argc, char** argv) {
  try {
    return run_checked(argc, argv);
  } catch (const FatalExit& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    std::fputs("ERROR: out of memory\n", stderr);
    return 1;
  }
}

}  // namespace ostvale
