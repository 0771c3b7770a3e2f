// The device a COM name stands for when neither the environment nor a port map names one.
#pragma once

#include <string>

namespace vexlink::platform {

// COMn (1..4): <dev root>/ttyS<n-1> on Linux.
std::string defaultComPath(int com);

}  // namespace vexlink::platform
