#pragma once
// Progress of a load, reported to whoever started it.

#include <cstdint>

namespace sondar {

// Returning false asks the load to stop: the model then holds what was read
// so far, as if the file had ended there.
class ILoadProgress {
public:
    virtual ~ILoadProgress() = default;
    virtual bool OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) = 0;
};

}  // namespace sondar
