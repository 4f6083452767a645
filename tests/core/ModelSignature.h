#pragma once
// Everything a load builds, written out as text so two loads can be compared whole.

#include <string>

#include "model/LogModel.h"

namespace sondar::test {

std::string ModelSignature(const CLogModel& model);

}  // namespace sondar::test
