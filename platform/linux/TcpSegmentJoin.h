#pragma once
// Consecutive full-size segments of one TCP stream, joined into one large
// frame that the kernel takes with an offload header as a segmentation
// offload packet: the local stack receives it as it would have after GRO,
// and on the way to the wire the kernel (or the adapter) cuts it back into
// exactly the frames it was joined from. Only what that cut restores byte
// for byte is joined, and only segments whose checksums are right: a frame
// the engine corrupted travels alone, and its receiver drops it.

#include <cstddef>
#include <cstdint>

#include "platform/linux/OffloadHeader.h"

// What joining needs to know of one frame.
struct TTcpSegment {
  bool Joinable = false;  // IPv4 or IPv6 TCP with data, ACK set, checksums right
  bool IPv6 = false;
  uint16_t IpHeaderBytes = 0;   // 20 or 40
  uint16_t HeaderBytes = 0;     // Ethernet, IP and TCP headers
  uint16_t PayloadBytes = 0;
  uint16_t IpId = 0;            // IPv4 only
  uint32_t Sequence = 0;
  bool Push = false;
};

TTcpSegment ReadTcpSegment(const uint8_t* frame, size_t length);

// A run of joined frames: the first one's headers, the last one's place.
class TTcpSegmentRun {
 public:
  // Starts a run with its first frame, which stays where it is (the run
  // rewrites its headers when it is finished).
  void Start(uint8_t* frame, const TTcpSegment& segment);
  // True when `next` (of `frame`) carries on the stream right behind the
  // run and the joined frame still fits in one IP packet; the run then holds it.
  bool Take(const uint8_t* frame, const TTcpSegment& next);
  // Writes the joined frame's lengths and checksums into the first frame
  // and returns the header that goes in front of it. A run of one frame
  // leaves the frame as it is and asks for nothing.
  TOffloadHeader Finish();

 private:
  uint8_t* FFirst = nullptr;
  TTcpSegment FHead;
  TTcpSegment FLast;
  size_t FPayloadBytes = 0;
  size_t FFrames = 0;
};
