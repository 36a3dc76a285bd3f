/*
 * Loads an ini file once into nested maps of trimmed text, answers lookups from memory and writes
 * the maps out again on save. The section order is kept beside the maps, which sort by name, so
 * sections are saved in the order they were first seen while keys come out sorted. Comments and
 * blank lines are dropped on reading, so loading and then saving does not keep them.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_exists = true;
    QString section;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_sectionOrder.contains(section))
                m_sectionOrder.append(section);
            continue;
        }
        // The first equals sign splits the line: `a=b=c` gives key `a` and value `b=c`. A line
        // with no key before the sign is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        m_sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto s = m_sections.constFind(section);
    if (s == m_sections.cend())
        return fallback;
    return s->value(key, fallback);
}

int IniFile::intValue(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // Base 0 follows the prefix: `0x1F` reads as 31 and `010` as octal 8. Missing or malformed
    // text gives the fallback.
    const int v = value(section, key).toInt(&ok, 0);
    return ok ? v : fallback;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const auto s = m_sections.constFind(section);
    return s != m_sections.cend() && s->contains(key);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!m_sectionOrder.contains(section))
        m_sectionOrder.append(section);
    m_sections[section].insert(key, value);
}

bool IniFile::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const QString &section : m_sectionOrder) {
        out << '[' << section << "]\n";
        const auto &keys = m_sections.value(section);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            out << it.key() << '=' << it.value() << '\n';
        out << '\n';
    }
    // Buffered text must reach the file before commit puts it in place.
    out.flush();
    return file.commit();
}

} // namespace platform
