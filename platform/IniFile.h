#pragma once

#include <QMap>
#include <QString>

namespace platform {

// A plain ini file: [section] headers and key=value lines. Missing files, sections and keys
// read as empty text, as the console's own files have always been read. Keys keep their case.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    bool exists() const { return m_exists; }
    QString path() const { return m_path; }

    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    int intValue(const QString &section, const QString &key, int fallback) const;
    bool contains(const QString &section, const QString &key) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the file anew (UTF-8); returns false with nothing half-written on failure.
    bool save(const QString &path) const;

private:
    QString m_path;
    bool m_exists = false;
    QMap<QString, QMap<QString, QString>> m_sections;
    QStringList m_sectionOrder;
};

} // namespace platform
