#pragma once
// The outside libraries loaded at run time (the process agent and the JDE
// number formatter), behind a small interface so tests can stand in for them.

#include <QString>

#include <memory>

namespace sondar::gui {

// One loaded library; unloaded when the handle goes.
class ILibrary {
public:
    virtual ~ILibrary() = default;
    // The entry point, or null with `error` set to the platform's code.
    virtual void* Resolve(const char* symbol, int& error) = 0;
};

class ILibraryLoader {
public:
    virtual ~ILibraryLoader() = default;
    // The library, or null with `error` set: 126 when no such file was
    // found, 193 when a file was found but would not load.
    // `reason` says where it looked and what the platform answered.
    virtual std::unique_ptr<ILibrary> Load(const QString& fileName, int& error,
                                           QString& reason) = 0;
};

// The process agent's file, loaded at start-up and again by the commands that need it afresh.
inline constexpr const char* kAgentLibraryFile = "libE1Agent.so";

// Error codes the messages report, as the JDE tools' users know them.
constexpr int kModuleNotFound = 126;
constexpr int kProcNotFound = 127;
constexpr int kBadModule = 193;

// Looks in the program's own directory first, then in the private library
// folder of an installed program (lib/sondar beside its bin/), then on the
// usual library path.
class CDlopenLoader final : public ILibraryLoader {
public:
    std::unique_ptr<ILibrary> Load(const QString& fileName, int& error, QString& reason) override;
};

}  // namespace sondar::gui
