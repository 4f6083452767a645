#include "TestSupport.h"

#include <QDir>

namespace sondar::gui::test {

CTempSettings::CTempSettings() : m_previousDir(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

CTempSettings::~CTempSettings() {
    QDir::setCurrent(m_previousDir);
}

std::unique_ptr<CSettingsStore> CTempSettings::Store() const {
    return std::make_unique<CSettingsStore>(IniPath());
}

void CRecordingNotifier::Notify(std::string_view text, std::string_view detail) {
    m_texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_details.append(QString::fromUtf8(detail.data(), qsizetype(detail.size())));
}

namespace {

class CFakeLibrary final : public ILibrary {
public:
    explicit CFakeLibrary(QStringList symbols) : m_symbols(std::move(symbols)) {}
    void* Resolve(const char* symbol, int& error) override {
        if (m_symbols.contains(QLatin1String(symbol))) return this;
        error = kProcNotFound;
        return nullptr;
    }

private:
    QStringList m_symbols;
};

}  // namespace

std::unique_ptr<ILibrary> CFakeLoader::Load(const QString& fileName, int& error, QString& reason) {
    m_loaded.append(fileName);
    if (!m_present.contains(fileName)) {
        error = kModuleNotFound;
        reason = fileName + QStringLiteral(": cannot open shared object file");
        return nullptr;
    }
    return std::make_unique<CFakeLibrary>(m_symbols);
}

}  // namespace sondar::gui::test
