#pragma once
// The unit of work of a threaded kernel load: a run of whole raw lines, read
// into entries on a worker thread, filed in file order on the calling one.

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "model/KernelLine.h"

namespace sondar {

// What of a line the filing thread still needs: texts for the model's
// pools, and the message until it is stored.
struct PooledTexts {
    std::string_view message;     // in the job's bytes
    std::string_view threadName;  // in the job's bytes
    std::string_view sqlTable;    // in the job's bytes, then in the stored message
};

// A run of whole raw lines and the entries read from them. Jobs are used
// again, so their buffers are allocated once per load.
struct LineJob {
    std::vector<char> bytes;
    std::uint64_t endOffset = 0;  // bytes of the file read up to the end of this job
    KernelLineState assumed;      // the state the lines were read with
    KernelLineState result;       // the state after them
    bool styleSeen = false;       // a line had a separator
    std::vector<CLogDetail> entries;
    std::vector<PooledTexts> pooled;
    // The few lines with an event text or odd time fields, for their extra records.
    std::vector<std::pair<std::size_t, KernelLine>> special;
    TextArena texts;
    std::exception_ptr error;
    bool done = false;

    void Reset() {
        bytes.clear();
        styleSeen = false;
        entries = {};
        pooled.clear();
        special.clear();
        texts = TextArena();
        error = nullptr;
        done = false;
    }
};

// Reads the job's lines into entries and stores their messages.
void ReadLineJob(LineJob& job);

}  // namespace sondar
