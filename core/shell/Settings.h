#pragma once
// The application's stored settings as plain data. Each load takes a copy
// when it starts, so a change applies to the next load and never to one that
// runs. Storing and loading them belongs to the desktop program.

#include <cstdint>
#include <string>
#include <vector>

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
    std::int32_t m_rate = 10;  // seconds
    float m_threshold = 1.0f;  // seconds; longer calls, statements and gaps are long
    bool m_cacheAnalysis = true;
    std::int32_t m_fontHeight = 14;
    std::string m_fontName = "Courier New";
    std::int32_t m_applicationLook = 210;
    std::vector<tagTraceApp> m_jdeApps = DefaultTraceApps();
};

}  // namespace sondar
