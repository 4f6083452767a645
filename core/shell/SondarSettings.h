#pragma once
// The program's stored settings as plain data. Each load takes a copy of the
// analysis settings when it starts, so a change applies to the next load and
// never to one that runs. Storing and loading them belongs to the desktop
// program.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/AnalysisSettings.h"

namespace sondar {

// One JDE program the process list watches.
struct tagTraceApp {
    std::string m_imageName;
    bool m_enabled = true;
};

// The six programs watched on a first start, all enabled.
std::vector<tagTraceApp> DefaultTraceApps();

struct CSondarSettings {
    bool m_autoRefresh = true;
    std::int32_t m_rate = 10;     // seconds
    AnalysisSettings m_analysis;  // the threshold and the cache switch of the next load
    std::int32_t m_fontHeight = 14;
    std::string m_fontName = "Courier New";
    std::int32_t m_applicationLook = 210;
    std::vector<tagTraceApp> m_jdeApps = DefaultTraceApps();
};

}  // namespace sondar
