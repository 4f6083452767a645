#pragma once
// A Wine prefix in a temporary folder for the configuration tools' tests:
// jde.ini in its Windows directory, the registry key of the local web
// application and its jdelog.properties, from the real sample files.

#include "config/WinePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sondar::gui::test {

inline QByteArray ConfigFixture(const QString& name) {
    QFile file(QStringLiteral(SONDAR_CONFIG_FIXTURES "/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class CConfigPrefix {
public:
    static constexpr const char* kLogProperties =
        "drive_c/JDEdwards/E920/webclient/WEB-INF/classes/jdelog.properties";

    QString Path(const QString& relative = {}) const {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    QString Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    QByteArray Read(const QString& relative) const {
        QFile file(Path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // The file's inode: a write through a temporary file changes it.
    ino_t Inode(const QString& relative) const {
        struct stat st {};
        ::stat(QFile::encodeName(Path(relative)).constData(), &st);
        return st.st_ino;
    }

    QString WriteJdeIni(const QByteArray& bytes = ConfigFixture(QStringLiteral("jde.ini"))) const {
        return Write(QStringLiteral("drive_c/windows/jde.ini"), bytes);
    }
    void WriteWebApplication() const {
        Write(QStringLiteral("system.reg"),
              "WINE REGISTRY Version 2\n\n"
              "[Software\\\\JDEdwards\\\\HTMLWebserver] 1700000000\n"
              "\"WebInfDir\"=\"C:\\\\JDEdwards\\\\E920\\\\webclient\"\n");
        Write(QString::fromLatin1(kLogProperties),
              ConfigFixture(QStringLiteral("jdelog.properties")));
    }
    config::JdeLocations Locations() const {
        const std::string prefix = QFile::encodeName(Path()).toStdString();
        return {prefix, config::PrefixJdeIni(prefix)};
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace sondar::gui::test
