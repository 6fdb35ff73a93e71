#pragma once
// The adapter's software offloads as ethtool shows them, read without
// privileges. False where the adapter or the kernel does not say.
#include <cstdint>

// Generic receive offload: the stack receives runs of TCP segments joined.
bool ReceiveOffloadOn(uint32_t adapterIndex);
// Generic segmentation offload: the stack hands over large TCP packets that
// are cut into frames on the way out.
bool SegmentationOffloadOn(uint32_t adapterIndex);
