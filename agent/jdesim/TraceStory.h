#pragma once
// The messages the simulated program traces, episode by episode: business
// function calls with their parameters and returns, SQL with its end lines,
// event rules, cache use on the caches it really holds, and now and then an
// error.

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "CacheStore.h"

namespace sondar::jdesim {

struct SimThread {
    std::uint32_t tid = 0;
    std::string name;                  // the thread column
    std::deque<std::string> messages;  // still to be written
    bool signedOn = false;
};

class TraceStory {
public:
    TraceStory(std::uint64_t seed, std::string user) : m_rng(seed), m_user(std::move(user)) {}

    // Queues the thread's next episode; its sign-on comes first.
    void NextEpisode(SimThread& t, const CacheStore& caches);
    // Lines of the creation of every cache, as a program writes them at start.
    void CreateCaches(SimThread& t, const CacheStore& caches);
    // Lines of the clearing of every cache.
    void ClearCaches(SimThread& t, const CacheStore& caches);
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(m_rng() % n); }

private:
    void Call(SimThread& t, int level);
    void Sql(SimThread& t);
    void EventRule(SimThread& t);
    void UseCache(SimThread& t, const CacheStore::Info& cache);
    void Error(SimThread& t);
    void Completion(SimThread& t, const CacheStore::Info& cache, int cursors, const char* what);

    std::mt19937_64 m_rng;
    std::string m_user;
};

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sondar::jdesim
