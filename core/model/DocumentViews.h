#pragma once
// What a log document asks of the world around it. The desktop program, the
// command line and the tests each supply their own; the core never blocks on a dialog.

#include <cstdint>
#include <string_view>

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

// Every message meant for the user. `text` is the program's fixed message;
// `detail`, when not empty, says more (the file and the system's reason).
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void Notify(std::string_view text, std::string_view detail) = 0;
};

// Progress of a load. Returning false asks the load to stop: the model then
// holds what was read so far, as if the file had ended there.
class ILoadProgress {
public:
    virtual ~ILoadProgress() = default;
    virtual bool OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) = 0;
};

}  // namespace sondar
