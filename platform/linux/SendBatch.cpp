#include "platform/linux/SendBatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

TSendBatch::TSendBatch() : FBytes(kCapacity * kMaxFrameData) {}

void TSendBatch::SetJoining(bool joinSegments) {
  if (!Empty()) throw std::logic_error("a send batch changes its framing only while empty");
  FJoinSegments = joinSegments;
}

void TSendBatch::Add(const iovec& frame) {
  if (Full() || frame.iov_len > kMaxFrameData) throw std::logic_error("a send batch takes no such frame");
  uint8_t* slot = FBytes.data() + FCount * kMaxFrameData;
  std::memcpy(slot, frame.iov_base, frame.iov_len);
  ++FCount;
  const TTcpSegment segment = FJoinSegments ? ReadTcpSegment(slot, frame.iov_len) : TTcpSegment{};
  if (FMessageCount > 0 && FRun.Take(slot, segment)) {
    FPieces[FPieceCount++] = {slot + segment.HeaderBytes, frame.iov_len - segment.HeaderBytes};
    ++FMessages[FMessageCount - 1].msg_hdr.msg_iovlen;
    ++FMessageFrames[FMessageCount - 1];
    return;
  }
  FinishMessage();
  msghdr& message = FMessages[FMessageCount].msg_hdr;
  message = msghdr{};
  message.msg_iov = &FPieces[FPieceCount];
  if (FJoinSegments) FPieces[FPieceCount++] = {&FHeaders[FMessageCount], sizeof(TOffloadHeader)};
  FPieces[FPieceCount++] = {slot, frame.iov_len};
  message.msg_iovlen = FJoinSegments ? 2 : 1;
  FMessageFrames[FMessageCount] = 1;
  ++FMessageCount;
  FRun.Start(slot, segment);
}

void TSendBatch::FinishMessage() {
  if (FMessageCount == 0 || !FJoinSegments) return;
  FHeaders[FMessageCount - 1] = FRun.Finish();
}

size_t TSendBatch::Send(int socket) {
  FinishMessage();
  size_t done = 0, refused = 0;
  while (done < FMessageCount) {
    // Never waits, like a single send: the caller may hold the engine's locks.
    const int sent = ::sendmmsg(socket, &FMessages[done], static_cast<unsigned>(FMessageCount - done), MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      // The message at done was refused; the ones behind it may still go.
      refused += FMessageFrames[done];
      ++done;
    }
  }
  FCount = FMessageCount = FPieceCount = 0;
  return refused;
}
