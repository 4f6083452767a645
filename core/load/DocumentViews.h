#pragma once
// What a log document asks of the views that show it.

#include "base/LoadProgress.h"
#include "base/Notifier.h"

namespace sondar {

// The thread tree of a document.
class IThreadView {
public:
    virtual ~IThreadView() = default;
    virtual void SetRedraw(bool on) = 0;
    virtual void RemoveSelection() = 0;
    virtual void DeleteAllNodes() = 0;
    virtual void BuildProcessTree() = 0;  // after a kernel log loaded
    virtual void BuildUserTree() = 0;     // after a JAS log loaded
};

// The entry detail view of a document.
class IDetailView {
public:
    virtual ~IDetailView() = default;
    virtual void SetRedraw(bool on) = 0;
    virtual void ClearDetail() = 0;
};

}  // namespace sondar
