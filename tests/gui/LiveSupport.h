#pragma once
// What the end-to-end tests with the real agent library and the JDE program
// simulator share: the built libraries by full path, and a simulator that is
// stopped whatever the test does.

#include "app/Libraries.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace sondar::gui::test {

// The built libraries by their full paths, whatever name the program asks for;
// any other name is missing.
class CBuiltLibraryLoader final : public ILibraryLoader {
public:
    std::unique_ptr<ILibrary> Load(const QString& fileName, int& error, QString& reason) override {
        if (fileName == QLatin1String(kAgentLibraryFile))
            return m_loader.Load(QStringLiteral(SONDAR_AGENT_LIBRARY), error, reason);
#ifdef SONDAR_KERNEL_LIBRARY
        if (fileName == QLatin1String("libjdekrnl.so"))
            return m_loader.Load(QStringLiteral(SONDAR_KERNEL_LIBRARY), error, reason);
#endif
        error = kModuleNotFound;
        reason = fileName;
        return nullptr;
    }

private:
    CDlopenLoader m_loader;
};

// A runtime directory of the test's own (0700), set as XDG_RUNTIME_DIR, so no
// other simulator's endpoint is in it.
struct CPrivateRuntime {
    CPrivateRuntime() {
        QFile::setPermissions(
            m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

struct CSimulator {
    explicit CSimulator(const QStringList& arguments) {
        m_process.setProgram(QStringLiteral(SONDAR_JDE_SIM));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~CSimulator() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    std::uint32_t Pid() const { return std::uint32_t(m_process.processId()); }

    QProcess m_process;
};

}  // namespace sondar::gui::test
