/*
 * Supplies the value read from an analysis or list that was never made: one constant per type,
 * built on first use and shared by every owner, so reading allocates nothing per owner.
 */
#include "model/OnDemand.h"

namespace sondar {

template <>
const CSQLAnalysis& OnDemand<CSQLAnalysis>::Empty() {
    static const CSQLAnalysis empty;
    return empty;
}

template <>
const CBSFNAnalysis& OnDemand<CBSFNAnalysis>::Empty() {
    static const CBSFNAnalysis empty(AnalysisSettings{});
    return empty;
}

template <>
const CCacheAnalysis& OnDemand<CCacheAnalysis>::Empty() {
    static const CCacheAnalysis empty;
    return empty;
}

template <>
const std::vector<CLogDetail*>& OnDemand<std::vector<CLogDetail*>>::Empty() {
    static const std::vector<CLogDetail*> empty;
    return empty;
}

}  // namespace sondar
