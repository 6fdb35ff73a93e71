#include "platform/linux/OffloadFeatures.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>

#include "common/FileDescriptor.h"

namespace {

bool FeatureOn(uint32_t adapterIndex, uint32_t command) {
  ifreq request{};
  if (::if_indextoname(adapterIndex, request.ifr_name) == nullptr) return false;
  TFileDescriptor control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (control.Get() < 0) return false;
  ethtool_value value{command, 0};
  request.ifr_data = reinterpret_cast<char*>(&value);
  return ::ioctl(control.Get(), SIOCETHTOOL, &request) == 0 && value.data != 0;
}

}  // namespace

bool ReceiveOffloadOn(uint32_t adapterIndex) { return FeatureOn(adapterIndex, ETHTOOL_GGRO); }

bool SegmentationOffloadOn(uint32_t adapterIndex) { return FeatureOn(adapterIndex, ETHTOOL_GGSO); }
