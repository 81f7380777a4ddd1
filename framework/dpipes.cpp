/*
 * Moves bytes through one pipe descriptor per stream. The base class does the raw transfers and
 * closes the descriptor. The input stream counts the bytes it reads, which lets it imitate a
 * forward seek by reading and discarding; calls a pipe cannot serve throw instead.
 */
#include "dpipes.h"

#include <algorithm>
#include <vector>

#include "PosixPipe.h"

THandleStream::~THandleStream() {
  posixplat::closeFd(FHandle);
}

qint64 THandleStream::Read(void* xBuffer, qint64 iCount) {
  if (iCount <= 0) return 0;
  return posixplat::readSome(FHandle, xBuffer, static_cast<size_t>(iCount));
}

qint64 THandleStream::Write(const void* xBuffer, qint64 iCount) {
  if (iCount <= 0) return 0;
  // A write that fails partway still reports -1, so the caller cannot tell how much went out.
  return posixplat::writeAll(FHandle, xBuffer, static_cast<size_t>(iCount)) == 0 ? iCount : -1;
}

qint64 TInputPipeStream::NumBytesAvailable() const {
  return posixplat::bytesAvailable(Handle());
}

qint64 TInputPipeStream::Read(void* xBuffer, qint64 iCount) {
  const qint64 n = THandleStream::Read(xBuffer, iCount);
  if (n > 0) FPos += n;
  return n;
}

// With 100 bytes read, Seek(300, soBeginning) discards 200 and Seek(50, soBeginning) gives -50 and
// throws; Seek(0, soCurrent) just returns the position.
qint64 TInputPipeStream::Seek(qint64 iOffset, TSeekOrigin eOrigin) {
  qint64 iDist = 0;
  switch (eOrigin) {
    case soBeginning:
      iDist = iOffset - FPos;
      break;
    case soCurrent:
      iDist = iOffset;
      break;
    case soEnd:
      // A pipe has no known end, so the distance is made negative to reach the throw.
      iDist = -1;
      break;
  }
  if (iDist < 0) throw EPipeSeek(QStringLiteral("Cannot seek on pipes"));
  if (iDist > 0) {
    std::vector<char> buf(iDist < 256 ? 256 : 32768);
    while (iDist > 0) {
      const qint64 n = Read(buf.data(), std::min<qint64>(iDist, static_cast<qint64>(buf.size())));
      if (n <= 0) break;  // end of the pipe: the position stays where the data ended
      iDist -= n;
    }
  }
  return FPos;
}

qint64 TInputPipeStream::Write(const void*, qint64) {
  throw EStreamError(QStringLiteral("Cannot write to this stream, not implemented"));
}

qint64 TOutputPipeStream::Read(void*, qint64) {
  throw EStreamError(QStringLiteral("Cannot read from this stream, not implemented"));
}

qint64 TOutputPipeStream::Seek(qint64, TSeekOrigin) {
  throw EStreamError(QStringLiteral("Invalid seek in TProcess"));
}
