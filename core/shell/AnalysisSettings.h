#pragma once
// What a load's analyses are asked to measure. Each load carries its own copy
// in its options and its model keeps it, so a change of the program's
// settings applies to the next load and never to one that runs.

namespace sondar {

struct AnalysisSettings {
    float m_threshold = 1.0f;  // seconds; longer calls, statements and gaps are long
    bool m_cacheAnalysis = true;
};

}  // namespace sondar
