/*
 * Opens shared libraries with dlopen and wraps the handle in an object that looks up symbols by
 * name. Destroying that object closes the handle, so pointers from Resolve must not outlive it.
 */
#include "frame/Libraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace sondar::gui {

namespace {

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
    const QString own = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    const bool ownExists = QFileInfo::exists(own);
    const QByteArray path = (ownExists ? own : fileName).toLocal8Bit();
    // RTLD_NOW binds undefined functions here, so an unmet dependency fails the load and not a
    // later call.
    if (void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
        return std::make_unique<CDlopenLibrary>(handle);
    // A file found beside the program that will not open is a bad module; otherwise the plain name
    // failed dlopen's own search.
    error = ownExists ? kBadModule : kModuleNotFound;
    reason = QString::fromLocal8Bit(dlerror());
    return nullptr;
}

}  // namespace sondar::gui
