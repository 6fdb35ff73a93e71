#pragma once
// The virtio_net_hdr a packet socket with PACKET_VNET_HDR takes in front of
// each frame, as the kernel's ABI lays it out (<linux/virtio_net.h> itself
// does not compile as C++). The 16-bit fields are little-endian.
#include <cstdint>

struct TOffloadHeader {
  uint8_t Flags = 0;
  uint8_t GsoType = 0;
  uint16_t HeaderBytes = 0;     // hdr_len
  uint16_t GsoSize = 0;         // the data of each piece the packet is cut into
  uint16_t ChecksumStart = 0;   // csum_start
  uint16_t ChecksumOffset = 0;  // csum_offset
};
static_assert(sizeof(TOffloadHeader) == 10, "the kernel reads ten bytes");

constexpr uint8_t kOffloadNeedsChecksum = 1;  // VIRTIO_NET_HDR_F_NEEDS_CSUM
constexpr uint8_t kOffloadTcpV4 = 1;          // VIRTIO_NET_HDR_GSO_TCPV4
constexpr uint8_t kOffloadTcpV6 = 4;          // VIRTIO_NET_HDR_GSO_TCPV6
