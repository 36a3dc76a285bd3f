/*
 * Opens the invoice form over a prepared database and drives its widgets by object name. A test
 * calls open() first, because the other helpers reach through m_form. It then looks up taxpayer
 * and project, types the invoice, saves, and compares what the widgets show.
 */
#pragma once

#include "invoices/TForm_fptk_jzaz.h"
#include "tests/invoices/WindowIssuingFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace testing_support {

// The construction window invoice form over the window-issuing fixture's database.
class TForm_fptk_jzazTest : public WindowIssuingFormTest
{
protected:
    void TearDown() override
    {
        // The form was built on *context, so it is destroyed before the base class takes its own
        // state down.
        m_form.reset();
        WindowIssuingFormTest::TearDown();
    }

    invoices::TForm_fptk_jzaz &open()
    {
        // The new form is constructed before the assignment destroys the old one; reset m_form
        // first where two must not coexist.
        m_form = std::make_unique<invoices::TForm_fptk_jzaz>(*context);
        m_form->show();
        return *m_form;
    }
    template <typename T = QLineEdit> T *find(const char *name)
    {
        T *w = m_form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char *name)
    {
        // Labels are tried first; anything else must be a QLineEdit, so a QPlainTextEdit is read
        // through find().
        if (auto *label = m_form->findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        return find(name)->text();
    }
    // setText() sends no focus event, so whatever the form does on leaving a field needs leave()
    // too.
    void type(const char *name, const QString &value) { find(name)->setText(value); }
    void click(const char *name) { find<QPushButton>(name)->click(); }
    bool saveEnabled() { return find<QPushButton>("sb_save")->isEnabled(); }
    // Leaves a field as Tab would.
    void leave(const char *name)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(find(name), &out);
    }
    // Taxpayer "1" (completed with the prefix) and the fixture's project.
    void lookUpTaxpayerAndProject()
    {
        // The taxpayer goes first: without one confirmed, the project look-up only asks for it.
        type("ed_qyid", QStringLiteral("1"));
        click("sb_findqyid");
        type("ed_xmbm", kProjectCode);
        click("sb_find");
    }

    // An item, a fee, a payer and the bank fields typed in, as checked by expectFilledInvoice.
    void fillInvoice()
    {
        // Replaces the payer that the project look-up filled in, so the look-up has to come
        // before.
        type("ed_fkdw", QStringLiteral("丁付款单位"));
        type("ed_xm1", QStringLiteral("土方工程"));
        type("ed_dw1", QStringLiteral("立方米"));
        type("ed_je1", QStringLiteral("100"));
        type("ed_glfy", QStringLiteral("20"));
        type("ed_jsfs", QStringLiteral("转账"));
        type("ed_khyh", QStringLiteral("农业银行"));
        type("ed_yhzh", QStringLiteral("6228000099998888"));
        find<QPlainTextEdit>("me_bz")->setPlainText(QStringLiteral("二期结算"));
    }
    void expectFilledInvoice()
    {
        EXPECT_EQ(text("ed_qyid"), kTaxpayer);
        EXPECT_EQ(text("ed_xmbm"), kProjectCode);
        EXPECT_EQ(text("ed_fkdw"), QStringLiteral("丁付款单位"));
        EXPECT_EQ(text("ed_xm1"), QStringLiteral("土方工程"));
        EXPECT_EQ(text("ed_dw1"), QStringLiteral("立方米"));
        // fillInvoice() typed 100 and 20; the two decimals and the total, 100 + 20 = 120.00, are
        // the form's work.
        EXPECT_EQ(text("ed_je1"), QStringLiteral("100.00"));
        EXPECT_EQ(text("ed_glfy"), QStringLiteral("20.00"));
        EXPECT_EQ(text("ed_xxje"), QStringLiteral("120.00"));
        EXPECT_EQ(text("ed_jsfs"), QStringLiteral("转账"));
        EXPECT_EQ(text("ed_khyh"), QStringLiteral("农业银行"));
        EXPECT_EQ(text("ed_yhzh"), QStringLiteral("6228000099998888"));
        EXPECT_EQ(find<QPlainTextEdit>("me_bz")->toPlainText(), QStringLiteral("二期结算"));
    }

    std::unique_ptr<invoices::TForm_fptk_jzaz> m_form;
};

} // namespace testing_support
