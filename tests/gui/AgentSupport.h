#pragma once
// The in-memory fake agent as a library the desktop program's tests load:
// a loader on which the agent file is present with its three entry points.

#include "../core/FakeAgent.h"

#include "TestSupport.h"

namespace sondar::gui::test {

class CFunctionLoader final : public ILibraryLoader {
public:
    CFunctionLoader() {
        m_loader.m_present = {QString::fromLatin1(kAgentLibraryFile)};
        m_loader.m_entryPoints = {
            {"JDEGetSetProcInfo", reinterpret_cast<void*>(&sondar::test::FakeProcInfo)},
            {"JDEClearCacheProcessor", reinterpret_cast<void*>(&sondar::test::FakeClearCache)},
            {"JDECacheFetchProcessor", reinterpret_cast<void*>(&sondar::test::FakeCacheFetch)}};
    }
    std::unique_ptr<ILibrary> Load(const QString& fileName, int& error, QString& reason) override {
        return m_loader.Load(fileName, error, reason);
    }
    // Takes an entry point away, or the whole file (Clear).
    void RemoveSymbol(const QString& symbol) { m_loader.m_entryPoints.remove(symbol); }
    void RemoveLibrary() { m_loader.m_present.clear(); }
    const QStringList& Loaded() const { return m_loader.m_loaded; }

private:
    CFakeLoader m_loader;
};

}  // namespace sondar::gui::test
