#pragma once
// One request to the JDE process behind `pid` and its reply, within a fixed
// time-out, from a peer proved to be that process of this user.

#include <sys/types.h>

#include <cstdint>

#include "Protocol.h"

namespace sondar::agent {

// Total time one call may take, connect, send and receive together.
constexpr int kCallTimeoutMs = 800;

// 0 with `reply` filled (its status Ok), else one of the kAgent* results.
std::int32_t CallProcess(std::uint32_t pid, Op op, std::vector<std::uint8_t> body, Frame& reply);

}  // namespace sondar::agent
