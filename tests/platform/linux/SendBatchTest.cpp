// A send batch hands its frames to the kernel in order and whole, and counts
// the ones the kernel refused; towards a socket with offload headers it
// joins exactly the runs of TCP segments that the kernel's cut restores.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdint>
#include <vector>

#include <cstring>
#include <string>

#include "common/FileDescriptor.h"
#include "platform/linux/SendBatch.h"
#include "tests/filter/FrameBuilder.h"

namespace {

struct TPair {
  TFileDescriptor Sender, Receiver;
};

TPair DatagramPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds) < 0) ThrowSystemError("socketpair");
  return {TFileDescriptor(fds[0]), TFileDescriptor(fds[1])};
}

std::vector<uint8_t> Frame(size_t length, uint8_t seed) {
  std::vector<uint8_t> frame(length);
  for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(seed ^ i);
  return frame;
}

void Add(TSendBatch& batch, std::vector<uint8_t>& frame) { batch.Add({frame.data(), frame.size()}); }

TEST(SendBatch, SendsEveryFrameInOrderAndEmpties) {
  TPair pair = DatagramPair();
  TSendBatch batch;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i < TSendBatch::kCapacity; ++i) frames.push_back(Frame(14 + i * 23 % kMaxFrameData, uint8_t(i)));
  frames.back() = Frame(kMaxFrameData, 0xAA);
  for (auto& frame : frames) {
    ASSERT_FALSE(batch.Full());
    Add(batch, frame);
  }
  EXPECT_TRUE(batch.Full());
  EXPECT_EQ(batch.Send(pair.Sender.Get()), 0u);
  EXPECT_TRUE(batch.Empty());
  for (const auto& frame : frames) {
    std::vector<uint8_t> got(kMaxFrameData + 1);
    const ssize_t length = ::recv(pair.Receiver.Get(), got.data(), got.size(), MSG_DONTWAIT);
    ASSERT_GE(length, 0);
    got.resize(static_cast<size_t>(length));
    EXPECT_EQ(got, frame);
  }
  // Nothing more: an empty batch sends nothing.
  EXPECT_EQ(batch.Send(pair.Sender.Get()), 0u);
  char byte;
  EXPECT_LT(::recv(pair.Receiver.Get(), &byte, 1, MSG_DONTWAIT), 0);
}

TEST(SendBatch, CountsTheFramesTheKernelRefusesAndDoesNotWait) {
  TPair pair = DatagramPair();
  pair.Receiver.Reset();  // every send now fails at once
  TSendBatch batch;
  std::vector<uint8_t> frame = Frame(100, 1);
  for (int i = 0; i < 5; ++i) Add(batch, frame);
  EXPECT_EQ(batch.Send(pair.Sender.Get()), 5u);
  EXPECT_TRUE(batch.Empty());
}

TEST(SendBatch, RefusesFramesItHasNoRoomFor) {
  TSendBatch batch;
  std::vector<uint8_t> tooLong = Frame(kMaxFrameData + 1, 1);
  EXPECT_THROW(Add(batch, tooLong), std::logic_error);
  std::vector<uint8_t> frame = Frame(60, 2);
  for (size_t i = 0; i < TSendBatch::kCapacity; ++i) Add(batch, frame);
  EXPECT_THROW(Add(batch, frame), std::logic_error);
}

// --- joining TCP segments

using frame_builder::TFrameBuilder;
constexpr frame_builder::TMac kMacA = {2, 0, 0, 0, 0, 0xA}, kMacB = {2, 0, 0, 0, 0, 0xB};
constexpr uint8_t kAck = 0x10, kPush = 0x08, kSyn = 0x02;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// One segment of a stream; `id` is the IPv4 identification.
struct TSegment {
  uint32_t Sequence;
  size_t Payload;
  uint8_t Flags = kAck;
  uint16_t Id = 0;
  bool IPv6 = false;
  bool Vlan = false;
  uint32_t Ack = 1;
  bool BadChecksum = false;
};

std::vector<uint8_t> SegmentFrame(const TSegment& s) {
  TFrameBuilder builder;
  builder.Ethernet(kMacB, kMacA);
  if (s.Vlan) builder.Vlan(7);
  if (s.IPv6)
    builder.IPv6("fd00::1", "fd00::2", frame_builder::kProtoTcp);
  else
    builder.IPv4("10.0.0.1", "10.0.0.2", frame_builder::kProtoTcp);
  builder.Tcp(40000, 5201, s.Flags, s.Sequence).Payload(s.Payload, static_cast<uint8_t>(s.Sequence));
  std::vector<uint8_t> frame = builder.Build();
  const size_t ip = s.Vlan ? 18 : 14;
  const size_t tcp = ip + (s.IPv6 ? 40 : 20);
  // The acknowledgement is not in the pseudo-header: the checksum is
  // mended by the difference.
  auto adjust = [&](size_t at, uint16_t from, uint16_t to) {
    uint32_t sum = static_cast<uint16_t>(~Be16(&frame[at])) + static_cast<uint16_t>(~from) + to;
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    frame[at] = static_cast<uint8_t>(~sum >> 8);
    frame[at + 1] = static_cast<uint8_t>(~sum);
  };
  const uint16_t ackHigh = static_cast<uint16_t>(s.Ack >> 16), ackLow = static_cast<uint16_t>(s.Ack);
  adjust(tcp + 16, Be16(&frame[tcp + 8]), ackHigh);
  adjust(tcp + 16, Be16(&frame[tcp + 10]), ackLow);
  frame[tcp + 8] = uint8_t(ackHigh >> 8), frame[tcp + 9] = uint8_t(ackHigh);
  frame[tcp + 10] = uint8_t(ackLow >> 8), frame[tcp + 11] = uint8_t(ackLow);
  if (!s.IPv6) {
    adjust(ip + 10, Be16(&frame[ip + 4]), s.Id);
    frame[ip + 4] = uint8_t(s.Id >> 8), frame[ip + 5] = uint8_t(s.Id);
  }
  if (s.BadChecksum) frame[tcp + 16] ^= 0x40;
  return frame;
}

// A run of `count` full segments of `payload` bytes from sequence 1000.
std::vector<TSegment> Stream(size_t count, size_t payload = 1000, bool ipv6 = false) {
  std::vector<TSegment> run;
  for (size_t i = 0; i < count; ++i)
    run.push_back({static_cast<uint32_t>(1000 + i * payload), payload, kAck, static_cast<uint16_t>(7 + i), ipv6});
  return run;
}

// What one message carried: its offload header and the frame behind it.
struct TMessage {
  TOffloadHeader Header;
  std::vector<uint8_t> Frame;
  size_t Frames() const {
    if (Header.GsoType == 0) return 1;
    const size_t data = Frame.size() - Header.HeaderBytes;
    return (data + Header.GsoSize - 1) / Header.GsoSize;
  }
};

std::vector<TMessage> SendJoined(const std::vector<TSegment>& segments) {
  TPair pair = DatagramPair();
  TSendBatch batch;
  batch.SetJoining(true);
  for (const TSegment& segment : segments) {
    std::vector<uint8_t> frame = SegmentFrame(segment);
    Add(batch, frame);
  }
  EXPECT_EQ(batch.Send(pair.Sender.Get()), 0u);
  std::vector<TMessage> messages;
  for (;;) {
    std::vector<uint8_t> got(1 << 17);
    const ssize_t length = ::recv(pair.Receiver.Get(), got.data(), got.size(), MSG_DONTWAIT);
    if (length < 0) break;
    TMessage message;
    std::memcpy(&message.Header, got.data(), sizeof message.Header);
    message.Frame.assign(got.begin() + sizeof message.Header, got.begin() + length);
    messages.push_back(message);
  }
  return messages;
}

std::vector<size_t> FramesPerMessage(const std::vector<TMessage>& messages) {
  std::vector<size_t> counts;
  for (const TMessage& message : messages) counts.push_back(message.Frames());
  return counts;
}

TEST(SendBatchJoin, JoinsOnlyWhatTheCutRestores) {
  auto with = [](std::vector<TSegment> run, auto&& change) {
    change(run);
    return run;
  };
  struct TCase {
    const char* What;
    std::vector<TSegment> Segments;
    std::vector<size_t> Frames;  // per message
  };
  const TCase cases[] = {
      {"a run of full segments", Stream(4), {4}},
      {"a shorter last segment", with(Stream(3), [](auto& r) { r.push_back({4000, 300, kAck, 10}); }), {4}},
      {"IPv6", Stream(5, 1200, true), {5}},
      {"a gap in the sequence", with(Stream(4), [](auto& r) { r[2].Sequence += 1; r[3].Sequence += 1; }), {2, 2}},
      {"another acknowledgement", with(Stream(4), [](auto& r) { r[2].Ack = r[3].Ack = 2; }), {2, 2}},
      {"a push ends a run", with(Stream(4), [](auto& r) { r[1].Flags = kAck | kPush; }), {2, 2}},
      {"a short segment ends a run", with(Stream(4), [](auto& r) { r[1].Payload = 500; r[2].Sequence = 2500;
         r[3].Sequence = 3500; }), {2, 2}},
      {"identification out of step", with(Stream(4), [](auto& r) { r[2].Id = 99; r[3].Id = 100; }), {2, 2}},
      {"a wrong checksum travels alone", with(Stream(4), [](auto& r) { r[1].BadChecksum = true; }), {1, 1, 2}},
      {"SYN is never joined", with(Stream(2), [](auto& r) { r[0].Flags = kSyn | kAck; }), {1, 1}},
      {"pure acknowledgements", {{1000, 0}, {1000, 0}}, {1, 1}},
      {"VLAN-tagged frames", with(Stream(3), [](auto& r) { for (auto& s : r) s.Vlan = true; }), {1, 1, 1}},
      // 45 segments of 1448 bytes and their headers fill an IP packet.
      {"at most one IP packet", Stream(50, 1448), {45, 5}},
  };
  for (const TCase& c : cases) EXPECT_EQ(FramesPerMessage(SendJoined(c.Segments)), c.Frames) << c.What;
}

// The joined frame is the first one's headers before every segment's data,
// with lengths and checksums for the whole and the header the kernel cuts by.
TEST(SendBatchJoin, AJoinedFrameCarriesEveryByteAndTheHeaderToCutItBy) {
  for (const bool ipv6 : {false, true}) {
    SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
    std::vector<TSegment> run = Stream(3, 1000, ipv6);
    run.back().Flags = kAck | kPush;
    const std::vector<TMessage> messages = SendJoined(run);
    ASSERT_EQ(messages.size(), 1u);
    const TMessage& joined = messages[0];
    const size_t ipBytes = ipv6 ? 40 : 20;
    const size_t headers = 14 + ipBytes + 20;
    std::vector<uint8_t> expected = SegmentFrame(run[0]);
    for (size_t i = 1; i < run.size(); ++i) {
      const std::vector<uint8_t> frame = SegmentFrame(run[i]);
      expected.insert(expected.end(), frame.begin() + static_cast<long>(headers), frame.end());
    }
    ASSERT_EQ(joined.Frame.size(), expected.size());
    EXPECT_TRUE(std::equal(joined.Frame.begin() + static_cast<long>(headers), joined.Frame.end(),
                           expected.begin() + static_cast<long>(headers)))
        << "every segment's data, in order";
    const uint8_t* ip = joined.Frame.data() + 14;
    const uint8_t* tcp = ip + ipBytes;
    EXPECT_EQ(ipv6 ? Be16(ip + 4) + 40u : Be16(ip + 2), joined.Frame.size() - 14);
    if (!ipv6) {
      uint32_t sum = 0;
      for (size_t i = 0; i < 20; i += 2) sum += Be16(ip + i);
      while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
      EXPECT_EQ(sum, 0xFFFFu) << "the IP header checksum holds";
    }
    EXPECT_EQ(tcp[13], kAck | kPush) << "the last segment's push";
    EXPECT_EQ(joined.Header.Flags, kOffloadNeedsChecksum);
    EXPECT_EQ(joined.Header.GsoType, ipv6 ? kOffloadTcpV6 : kOffloadTcpV4);
    EXPECT_EQ(joined.Header.GsoSize, 1000);
    EXPECT_EQ(joined.Header.HeaderBytes, headers);
    EXPECT_EQ(joined.Header.ChecksumStart, 14 + ipBytes);
    EXPECT_EQ(joined.Header.ChecksumOffset, 16);
  }
}

}  // namespace
