#pragma once
// An analysis or list made on demand, for the processes, threads and JAS
// users of a log.

#include <memory>
#include <utility>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/CacheAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "base/LogDetail.h"

namespace sondar {

// An analysis or list of a process or thread, made when its first entry
// comes: most processes and threads of a big log have no statement, call,
// cache line or error, and then cost a pointer each instead. Read, one never
// made is empty.
template <class T>
class OnDemand {
public:
    const T& operator*() const { return m_value ? *m_value : Empty(); }
    const T* operator->() const { return &**this; }
    operator const T&() const { return **this; }
    // A list is walked as the list.
    auto begin() const { return (**this).begin(); }
    auto end() const { return (**this).end(); }
    bool Made() const { return m_value != nullptr; }
    // The analysis to change, or null when it was never made.
    T* Get() { return m_value.get(); }
    // The analysis, made with `args` on the first call.
    template <class... Args>
    T& Make(Args&&... args) {
        if (!m_value) m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

private:
    static const T& Empty();
    std::unique_ptr<T> m_value;
};

template <>
const CSQLAnalysis& OnDemand<CSQLAnalysis>::Empty();
template <>
const CBSFNAnalysis& OnDemand<CBSFNAnalysis>::Empty();
template <>
const CCacheAnalysis& OnDemand<CCacheAnalysis>::Empty();
template <>
const std::vector<CLogDetail*>& OnDemand<std::vector<CLogDetail*>>::Empty();

}  // namespace sondar
