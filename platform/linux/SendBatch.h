#pragma once
// Frames waiting to leave through one packet socket: copies of them, handed
// to the kernel with one sendmmsg() instead of one sendmsg() each. Towards a
// socket that carries offload headers, consecutive segments of one TCP
// stream may leave as one joined frame.
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/PacketDriver.h"
#include "platform/linux/TcpSegmentJoin.h"

class TSendBatch {
 public:
  static constexpr size_t kCapacity = 64;

  TSendBatch();
  bool Full() const { return FCount == kCapacity; }
  bool Empty() const { return FCount == 0; }
  // Whether the socket the batch goes to takes an offload header in front
  // of each frame, and with it joined segments. Only while empty.
  void SetJoining(bool joinSegments);
  // Copies a frame of at most kMaxFrameData bytes; the batch must not be full.
  void Add(const iovec& frame);
  // Sends every waiting frame without waiting and empties the batch. Returns
  // how many frames the kernel refused; those are lost, as a refused
  // single send is.
  size_t Send(int socket);

 private:
  void FinishMessage();

  std::vector<uint8_t> FBytes;
  // Each message: its header (when the socket takes one), then its frames;
  // a joined frame's followers add only their data.
  std::array<iovec, 2 * kCapacity> FPieces{};
  std::array<TOffloadHeader, kCapacity> FHeaders{};
  std::array<mmsghdr, kCapacity> FMessages{};
  std::array<size_t, kCapacity> FMessageFrames{};
  size_t FCount = 0;         // frames
  size_t FMessageCount = 0;
  size_t FPieceCount = 0;
  bool FJoinSegments = false;
  TTcpSegmentRun FRun;
};
