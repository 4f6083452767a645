#include "app/Libraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

// The private library folder of an installed program, relative to its bin/.
#ifndef SONDAR_PRIVATE_LIBDIR
#define SONDAR_PRIVATE_LIBDIR "../lib/sondar"
#endif

namespace sondar::gui {

namespace {

// The program's own copy of a library: beside the program (a build tree), else
// in the private folder of an installed one; empty when neither holds it.
QString OwnCopy(const QString& fileName) {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& dir : {bin.path(), bin.filePath(QStringLiteral(SONDAR_PRIVATE_LIBDIR))}) {
        const QString path = QDir::cleanPath(QDir(dir).filePath(fileName));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

class CDlopenLibrary final : public ILibrary {
public:
    explicit CDlopenLibrary(void* handle) : m_handle(handle) {}
    ~CDlopenLibrary() override { dlclose(m_handle); }
    CDlopenLibrary(const CDlopenLibrary&) = delete;
    CDlopenLibrary& operator=(const CDlopenLibrary&) = delete;

    void* Resolve(const char* symbol, int& error) override {
        void* entry = dlsym(m_handle, symbol);
        if (entry == nullptr) error = kProcNotFound;
        return entry;
    }

private:
    void* m_handle;
};

}  // namespace

std::unique_ptr<ILibrary> CDlopenLoader::Load(const QString& fileName, int& error,
                                              QString& reason) {
    const QString own = OwnCopy(fileName);
    const bool ownExists = !own.isEmpty();
    const QByteArray path = (ownExists ? own : fileName).toLocal8Bit();
    if (void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
        return std::make_unique<CDlopenLibrary>(handle);
    error = ownExists ? kBadModule : kModuleNotFound;
    reason = QString::fromLocal8Bit(dlerror());
    return nullptr;
}

}  // namespace sondar::gui
