#pragma once

#include <QStringList>
#include <QVariantMap>

namespace shell {

// One of an operator's jurisdictions: tax-office codes in stored order. Item 0 is the root of
// the office trees.
class OfficeList
{
public:
    OfficeList() = default;
    explicit OfficeList(QStringList codes) : m_codes(std::move(codes)) {}

    // Reads a stored jurisdiction column: at each "," the 11 characters that begin where the
    // code begins. Text after the last comma is ignored; longer codes are cut to 11, shorter
    // ones carry the comma and what follows (and so match no office).
    static OfficeList parse(const QString &stored);

    const QStringList &codes() const { return m_codes; }
    bool isEmpty() const { return m_codes.isEmpty(); }
    bool contains(const QString &code) const { return m_codes.contains(code); }

    // The condition a query appends after its office column: empty for an empty list
    // (no restriction), otherwise "  in (:o0,:o1,...)" with one placeholder per code,
    // named from `prefix`. bind() adds the matching values, right-trimmed like every bound key.
    QString fragment(const QString &prefix = QStringLiteral("o")) const;
    void bind(QVariantMap &binds, const QString &prefix = QStringLiteral("o")) const;

private:
    QStringList m_codes;
};

} // namespace shell
