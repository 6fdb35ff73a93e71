#include "platform/linux/TcpSegmentJoin.h"

#include <endian.h>

#include <cstring>

namespace {

constexpr size_t kEthernetBytes = 14;
constexpr uint16_t kEtherIPv4 = 0x0800;
constexpr uint16_t kEtherIPv6 = 0x86DD;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kTcpFin = 0x01, kTcpSyn = 0x02, kTcpRst = 0x04, kTcpPush = 0x08, kTcpAck = 0x10, kTcpUrg = 0x20;
constexpr uint8_t kTcpCwr = 0x80;
// Where the TCP checksum sits in its header.
constexpr uint16_t kTcpChecksumOffset = 16;
// The largest IP packet, hence the largest joined frame's IP part.
constexpr size_t kMaxIpBytes = 65535;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void PutBe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

// The ones' complement sum of the bytes, not yet folded to 16 bits.
uint64_t Sum(const uint8_t* bytes, size_t length, uint64_t sum = 0) {
  for (; length >= 4; bytes += 4, length -= 4) sum += Be32(bytes);
  if (length >= 2) {
    sum += Be16(bytes);
    bytes += 2;
    length -= 2;
  }
  if (length == 1) sum += uint32_t{bytes[0]} << 8;
  return sum;
}

uint16_t Fold(uint64_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(sum);
}

// The pseudo-header's part of the TCP checksum.
uint64_t PseudoHeaderSum(const uint8_t* ip, bool ipv6, size_t tcpBytes) {
  const uint64_t sum = ipv6 ? Sum(ip + 8, 32) : Sum(ip + 12, 8);
  return sum + kProtocolTcp + tcpBytes;
}

}  // namespace

TTcpSegment ReadTcpSegment(const uint8_t* frame, size_t length) {
  TTcpSegment segment;
  if (length < kEthernetBytes + 40) return segment;
  const uint16_t type = Be16(frame + 12);
  const uint8_t* ip = frame + kEthernetBytes;
  size_t ipBytes = 0;
  if (type == kEtherIPv4) {
    // No options, not a fragment, a header checksum that holds.
    if (ip[0] != 0x45 || ip[9] != kProtocolTcp || (Be16(ip + 6) & 0x3FFF) != 0 || Fold(Sum(ip, 20)) != 0xFFFF)
      return segment;
    ipBytes = Be16(ip + 2);
    segment.IpHeaderBytes = 20;
    segment.IpId = Be16(ip + 4);
  } else if (type == kEtherIPv6) {
    // TCP right behind the fixed header: extension headers are not joined.
    if ((ip[0] >> 4) != 6 || ip[6] != kProtocolTcp) return segment;
    ipBytes = 40 + size_t{Be16(ip + 4)};
    segment.IpHeaderBytes = 40;
    segment.IPv6 = true;
  } else {
    return segment;
  }
  // Exactly the IP packet: Ethernet padding would not survive the join.
  if (kEthernetBytes + ipBytes != length) return segment;
  const uint8_t* tcp = ip + segment.IpHeaderBytes;
  const size_t tcpBytes = ipBytes - segment.IpHeaderBytes;
  if (tcpBytes < 20) return segment;
  const size_t tcpHeaderBytes = static_cast<size_t>(tcp[12] >> 4) * 4;
  if (tcpHeaderBytes < 20 || tcpHeaderBytes >= tcpBytes) return segment;
  const uint8_t flags = tcp[13];
  if ((flags & (kTcpFin | kTcpSyn | kTcpRst | kTcpUrg | kTcpCwr)) != 0 || (flags & kTcpAck) == 0) return segment;
  if (Fold(Sum(tcp, tcpBytes, PseudoHeaderSum(ip, segment.IPv6, tcpBytes))) != 0xFFFF) return segment;
  segment.HeaderBytes = static_cast<uint16_t>(kEthernetBytes + segment.IpHeaderBytes + tcpHeaderBytes);
  segment.PayloadBytes = static_cast<uint16_t>(tcpBytes - tcpHeaderBytes);
  segment.Sequence = Be32(tcp + 4);
  segment.Push = (flags & kTcpPush) != 0;
  segment.Joinable = true;
  return segment;
}

void TTcpSegmentRun::Start(uint8_t* frame, const TTcpSegment& segment) {
  FFirst = frame;
  FHead = FLast = segment;
  FPayloadBytes = segment.PayloadBytes;
  FFrames = 1;
}

bool TTcpSegmentRun::Take(const uint8_t* frame, const TTcpSegment& next) {
  if (FFrames == 0 || !FHead.Joinable || !next.Joinable) return false;
  // Every segment but the last is as long as the first: the cut gives each
  // piece the first one's length.
  if (FLast.Push || FLast.PayloadBytes != FHead.PayloadBytes || next.PayloadBytes > FHead.PayloadBytes) return false;
  if (next.IPv6 != FHead.IPv6 || next.HeaderBytes != FHead.HeaderBytes) return false;
  if (next.Sequence != FLast.Sequence + FLast.PayloadBytes) return false;
  if (FHead.HeaderBytes - kEthernetBytes + FPayloadBytes + next.PayloadBytes > kMaxIpBytes) return false;
  const uint8_t* ip = FFirst + kEthernetBytes;
  const uint8_t* nextIp = frame + kEthernetBytes;
  if (std::memcmp(FFirst, frame, kEthernetBytes) != 0) return false;
  if (FHead.IPv6) {
    // Version, class, flow label; next header, hop limit; addresses.
    if (std::memcmp(ip, nextIp, 4) != 0 || std::memcmp(ip + 6, nextIp + 6, 34) != 0) return false;
  } else {
    // The cut counts the identification up by one per piece.
    if (static_cast<uint16_t>(FHead.IpId + FFrames) != next.IpId) return false;
    if (std::memcmp(ip, nextIp, 2) != 0 || std::memcmp(ip + 6, nextIp + 6, 4) != 0 ||
        std::memcmp(ip + 12, nextIp + 12, 8) != 0)
      return false;
  }
  const uint8_t* tcp = ip + FHead.IpHeaderBytes;
  const uint8_t* nextTcp = nextIp + FHead.IpHeaderBytes;
  const size_t tcpHeaderBytes = FHead.HeaderBytes - kEthernetBytes - FHead.IpHeaderBytes;
  // Ports; acknowledgement; header length; flags but for the push the last
  // piece carries; window; urgent pointer; options.
  if (std::memcmp(tcp, nextTcp, 4) != 0 || std::memcmp(tcp + 8, nextTcp + 8, 5) != 0 ||
      (tcp[13] | kTcpPush) != (nextTcp[13] | kTcpPush) || std::memcmp(tcp + 14, nextTcp + 14, 2) != 0 ||
      std::memcmp(tcp + 18, nextTcp + 18, tcpHeaderBytes - 18) != 0)
    return false;
  FLast = next;
  FPayloadBytes += next.PayloadBytes;
  ++FFrames;
  return true;
}

TOffloadHeader TTcpSegmentRun::Finish() {
  TOffloadHeader header{};
  if (FFrames < 2) return header;
  uint8_t* ip = FFirst + kEthernetBytes;
  uint8_t* tcp = ip + FHead.IpHeaderBytes;
  const size_t tcpBytes = FHead.HeaderBytes - kEthernetBytes - FHead.IpHeaderBytes + FPayloadBytes;
  if (FHead.IPv6) {
    PutBe16(ip + 4, static_cast<uint16_t>(tcpBytes));
  } else {
    PutBe16(ip + 2, static_cast<uint16_t>(FHead.IpHeaderBytes + tcpBytes));
    PutBe16(ip + 10, 0);
    PutBe16(ip + 10, static_cast<uint16_t>(~Fold(Sum(ip, 20))));
  }
  if (FLast.Push) tcp[13] |= kTcpPush;
  // A checksum left to the offload holds the pseudo-header's sum only.
  PutBe16(tcp + kTcpChecksumOffset, Fold(PseudoHeaderSum(ip, FHead.IPv6, tcpBytes)));
  header.Flags = kOffloadNeedsChecksum;
  header.GsoType = FHead.IPv6 ? kOffloadTcpV6 : kOffloadTcpV4;
  header.HeaderBytes = htole16(FHead.HeaderBytes);
  header.GsoSize = htole16(FHead.PayloadBytes);
  header.ChecksumStart = htole16(static_cast<uint16_t>(kEthernetBytes + FHead.IpHeaderBytes));
  header.ChecksumOffset = htole16(kTcpChecksumOffset);
  return header;
}
