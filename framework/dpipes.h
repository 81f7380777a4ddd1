// Streams over the parent's ends of a child's pipes. Each stream owns its
// descriptor and closes it when freed.
#pragma once

#include <QtGlobal>

#include "KqExceptions.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Misuse of a stream.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EPipeError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EPipeSeek : public EPipeError {
 public:
  using EPipeError::EPipeError;
};

// A stream over one descriptor, closed with the stream. Read and Write return
// the bytes moved, -1 on failure.
class THandleStream {
 public:
  explicit THandleStream(int iHandle) : FHandle(iHandle) {}
  virtual ~THandleStream();
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  int Handle() const { return FHandle; }
  virtual qint64 Read(void* xBuffer, qint64 iCount);
  virtual qint64 Write(const void* xBuffer, qint64 iCount);
  virtual qint64 Seek(qint64 iOffset, TSeekOrigin eOrigin) = 0;

 private:
  int FHandle;
};

// The parent reads the child's standard output or error.
class TInputPipeStream : public THandleStream {
 public:
  using THandleStream::THandleStream;
  // Bytes waiting in the pipe; 0 when the peek fails (a broken pipe is empty).
  qint64 NumBytesAvailable() const;
  // Bytes read so far.
  qint64 Position() const { return FPos; }
  qint64 Read(void* xBuffer, qint64 iCount) override;
  // Only forward: the distance is skipped by reading.
  qint64 Seek(qint64 iOffset, TSeekOrigin eOrigin) override;
  qint64 Write(const void* xBuffer, qint64 iCount) override;

 private:
  qint64 FPos = 0;
};

// The parent writes the child's standard input.
class TOutputPipeStream : public THandleStream {
 public:
  using THandleStream::THandleStream;
  qint64 Read(void* xBuffer, qint64 iCount) override;
  qint64 Seek(qint64 iOffset, TSeekOrigin eOrigin) override;
};
