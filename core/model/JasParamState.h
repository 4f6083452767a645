#pragma once
// The JAS statement of a load that its "Param" lines are still completing.

#include <cstdint>
#include <string>

namespace sondar {

struct JasParamState {
    std::string pendingJasSql;
    std::int32_t pendingJasParams = 0;
};

}  // namespace sondar
