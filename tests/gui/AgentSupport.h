#pragma once
// Stand-ins for the agent library in the desktop program's tests: a loader
// whose library resolves each symbol to a given function (the in-memory fake
// agent by default), and a list of processes that a test can change.

#include "../core/FakeAgent.h"

#include "frame/Libraries.h"
#include "process/ProcessImages.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace sondar::gui::test {

class CFunctionLoader final : public ILibraryLoader {
public:
    CFunctionLoader() {
        m_symbols.insert("JDEGetSetProcInfo", reinterpret_cast<void*>(&sondar::test::FakeProcInfo));
        m_symbols.insert("JDEClearCacheProcessor",
                         reinterpret_cast<void*>(&sondar::test::FakeClearCache));
        m_symbols.insert("JDECacheFetchProcessor",
                         reinterpret_cast<void*>(&sondar::test::FakeCacheFetch));
    }

    std::unique_ptr<ILibrary> Load(const QString& fileName, int& error, QString& reason) override {
        m_loaded.append(fileName);
        if (!m_present.contains(fileName)) {
            error = kModuleNotFound;
            reason = fileName + QStringLiteral(": cannot open shared object file");
            return nullptr;
        }
        return std::make_unique<CLibrary>(m_symbols);
    }

    QStringList m_present{QString::fromLatin1(kAgentLibraryFile)};
    QHash<QByteArray, void*> m_symbols;
    QStringList m_loaded;

private:
    class CLibrary final : public ILibrary {
    public:
        explicit CLibrary(QHash<QByteArray, void*> symbols) : m_symbols(std::move(symbols)) {}
        void* Resolve(const char* symbol, int& error) override {
            void* entry = m_symbols.value(symbol);
            if (!entry) error = kProcNotFound;
            return entry;
        }

    private:
        QHash<QByteArray, void*> m_symbols;
    };
};

}  // namespace sondar::gui::test
