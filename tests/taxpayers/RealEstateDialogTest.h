#pragma once

#include "shell/AppContext.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/RecordingPrompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace testing_support {

// The real-estate developer of the shared fixture, with the window operator logged in (operate
// right on the developer's office, document counter at 1) and DefaultIdPrefix "14400000".
class RealEstateDialogTest : public RealEstateTest
{
protected:
    void SetUp() override
    {
        RealEstateTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[taxpayers]\nDefaultIdPrefix=14400000\n"));
        db().exec(QStringLiteral("update dy_czy set czybh=1 where czybm=:bm"),
                  {{QStringLiteral("bm"), QString::fromLatin1(kWindowOperator)}});
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QString::fromLatin1(kWindowOperator);
        context->login().currentOperatorUnit = QString::fromLatin1(kWindowUnit);
        context->login().taxUnitCode = QStringLiteral("1440");
        context->login().operateOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
        context->login().queryOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
    }
    void TearDown() override
    {
        context.reset();
        RealEstateTest::TearDown();
    }

    template <typename T> static T *child(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types Latin-1 text with key clicks; other text is put in as an input method would.
    static void typeInto(QWidget *form, const char *name, const QString &text)
    {
        QLineEdit *edit = child<QLineEdit>(form, name);
        edit->setFocus();
        edit->selectAll();
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    static void click(QWidget *form, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(form, name), Qt::LeftButton);
    }
    static void show(QWidget *form)
    {
        form->show();
        QApplication::setActiveWindow(form);
    }
    QString column(const QString &sql, const QVariantMap &binds = {})
    {
        const QVariant value = db().scalar(sql, binds);
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }

    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace testing_support
