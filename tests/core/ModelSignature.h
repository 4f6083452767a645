#pragma once
// Everything a load builds, written out as text so two loads can be compared whole.

#include <string>

#include "model/SondarDoc.h"

namespace sondar::test {

std::string ModelSignature(const CSondarDoc& doc);

}  // namespace sondar::test
