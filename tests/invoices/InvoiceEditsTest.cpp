#include "invoices/TForm_fptk_jzaz.h"
#include "invoices/TForm_fptkzf.h"
#include "tests/invoices/WindowIssuingFixture.h"
#include "tests/support/RealClicks.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The invoice dialogs as the operator works them: typing into their edits and clicking with
// the mouse, which moves the focus before a button's click.
class InvoiceEditsTest : public testing_support::WindowIssuingFormTest
{
protected:
    void TearDown() override
    {
        m_form.reset();
        WindowIssuingFormTest::TearDown();
    }
    template <typename T = QLineEdit> T *find(const char *name)
    {
        T *w = m_form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::unique_ptr<QDialog> m_form;
};

// A real click on a look-up button while its edit has the focus runs the look-up once and
// answers once (the edit's own leave handler runs when it is left for anything else).
TEST_F(InvoiceEditsTest, ARealClickOnALookUpButtonLooksUpOnce)
{
    const struct
    {
        const char *what;
        std::function<QDialog *()> open;
        std::function<void()> before;
        const char *edit;
        const char *text;
        const char *button;
        QStringList answer;
    } cases[] = {
        {"issuing window, taxpayer",
         [this] { return new invoices::TForm_fptk_jzaz(*context); },
         nullptr,
         "ed_qyid",
         "144010000000009",
         "sb_findqyid",
         {invoices::kPayeeNotFound + QLatin1Char('!')}},
        {"issuing window, project",
         [this] { return new invoices::TForm_fptk_jzaz(*context); },
         [this] {
             find("ed_qyid")->setText(QStringLiteral("1"));
             find<QPushButton>("sb_findqyid")->click();
         },
         "ed_xmbm",
         "GC999",
         "sb_find",
         {invoices::kProjectNotFound}},
        {"void, invoice code",
         [this] { return new invoices::TForm_fptkzf(*context); },
         nullptr,
         "ed_fpdm",
         "123",
         "sb_find",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset(c.open());
        if (c.before)
            c.before();
        ASSERT_TRUE(testing_support::focusForRealClicks(m_form.get(), find(c.edit)));
        find(c.edit)->setText(QString::fromLatin1(c.text));
        prompter.clear();
        QTest::mouseClick(find<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_TRUE(find<QPushButton>(c.button)->hasFocus());
        EXPECT_EQ(prompter.texts, c.answer);
    }
}

// A payer (and a remark) longer than its column is cut at the column's width as it is typed,
// so the window invoice saves on either database and stores what the operator saw.
TEST_F(InvoiceEditsTest, AnOverlongPayerIsCutAtTheColumnWidthAndSaves)
{
    m_form = std::make_unique<invoices::TForm_fptk_jzaz>(*context);
    m_form->show();
    find("ed_qyid")->setText(QStringLiteral("1"));
    find<QPushButton>("sb_findqyid")->click();
    find("ed_xmbm")->setText(kProjectCode);
    find<QPushButton>("sb_find")->click();
    find("ed_xm1")->setText(QStringLiteral("土方工程"));
    find("ed_je1")->setText(QStringLiteral("100"));
    find("ed_fkdw")->clear();
    find("ed_fkdw")->insert(QString(250, QChar(0x4ed8)));
    EXPECT_EQ(find("ed_fkdw")->text().size(), 200);
    auto *remark = find<QPlainTextEdit>("me_bz");
    remark->insertPlainText(QString(600, QLatin1Char('r')));
    EXPECT_EQ(remark->toPlainText().size(), 500);
    prompter.clear();
    find<QPushButton>("sb_save")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("发票保存成功！")});
    const QString stored(200, QChar(0x4ed8));
    EXPECT_EQ(db().scalar(QStringLiteral("select fkdw from fp_fptkzb")).toString(), stored);
    EXPECT_EQ(db().scalar(QStringLiteral("select fkdw from fp_jzazfp")).toString(), stored);
    EXPECT_EQ(db().scalar(QStringLiteral("select bz1 from fp_fptkzb")).toString(),
              QString(500, QLatin1Char('r')));
}

} // namespace
