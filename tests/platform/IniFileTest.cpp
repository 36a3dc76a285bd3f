/*
 * Checks reading, defaults and saving of INI files, first on a path that does not exist and then
 * on a file written to a temporary directory.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::IniFile;

TEST(IniFile, MissingFileSectionsAndKeysReadAsEmpty)
{
    const IniFile missing(QStringLiteral("/nonexistent/server.ini"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.value(QStringLiteral("connect"), QStringLiteral("ip")), QString());
}

TEST(IniFile, ReadsValuesWithCommasAndChineseTextAndRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The blanks around the ip value must be trimmed, and the comma in owner must stay part of one
    // string instead of splitting it into a list.
    f.write("; comment\n[connect]\nip = 10.1.2.3 \n[texts]\nowner=某某地方税务局,一分局\nIp=x\n");
    // Closing flushes the buffered text to disk before IniFile reads the path.
    f.close();

    IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("connect"), QStringLiteral("ip")), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ini.value(QStringLiteral("texts"), QStringLiteral("owner")),
              QStringLiteral("某某地方税务局,一分局"));
    EXPECT_EQ(ini.value(QStringLiteral("texts"), QStringLiteral("ip")), QString()); // keys keep their case
    // No port is in the file, so the default passed in comes back.
    EXPECT_EQ(ini.intValue(QStringLiteral("connect"), QStringLiteral("port"), 4040), 4040);

    ini.setValue(QStringLiteral("update"), QStringLiteral("url"), QStringLiteral("http://h/x.exe"));
    ASSERT_TRUE(ini.save(path));
    // A fresh object reads what save() wrote; finding ip as well shows that adding a section keeps
    // the existing ones.
    const IniFile again(path);
    EXPECT_EQ(again.value(QStringLiteral("update"), QStringLiteral("url")), QStringLiteral("http://h/x.exe"));
    EXPECT_EQ(again.value(QStringLiteral("connect"), QStringLiteral("ip")), QStringLiteral("10.1.2.3"));
}
