#include "app/QtTranslations.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Standard buttons of Qt's own dialogs read Chinese once the console's translations are in,
// and English again once they are gone (the texts come from the translator, not from the locale).
TEST(QtTranslations, StandardButtonsReadChinese)
{
    struct Case
    {
        QDialogButtonBox::StandardButton button;
        const char *chinese;
    };
    const Case cases[] = {
        {QDialogButtonBox::Ok, "确定"}, {QDialogButtonBox::Cancel, "取消"}, {QDialogButtonBox::Yes, "是"},
        {QDialogButtonBox::No, "否"},   {QDialogButtonBox::Close, "关闭"},
    };
    const auto text = [](QDialogButtonBox::StandardButton which) {
        QDialogButtonBox box(which);
        return box.button(which)->text().remove(QLatin1Char('&'));
    };
    {
        const std::unique_ptr<QTranslator> translator = app::installQtTranslations();
        ASSERT_TRUE(translator) << "Qt's Chinese translations are not installed";
        for (const Case &c : cases)
            EXPECT_TRUE(text(c.button).startsWith(QString::fromUtf8(c.chinese)))
                << c.chinese << " read " << text(c.button).toStdString();

        QMessageBox question(QMessageBox::Question, QStringLiteral("问题"), QStringLiteral("继续？"),
                             QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(question.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    }
    EXPECT_EQ(text(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
}

// With the console's locale the calendar pop-ups and Qt's dialogs name months and dates in
// Chinese, whatever the desktop's language.
TEST(QtTranslations, TheLocaleIsChineseSoDatesReadChinese)
{
    const QLocale before;
    app::useChineseLocale();
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(calendar.locale().standaloneMonthName(12), QStringLiteral("十二月"));
    const QString shortDate = QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat);
    EXPECT_FALSE(shortDate.contains(QStringLiteral("Dec"))) << shortDate.toStdString();
    QLocale::setDefault(before);
}

} // namespace
