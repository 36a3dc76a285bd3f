#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "tests/app/MenuWindowsTest.h"
#include "tests/support/RealClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The keyboard as clerks use it, in the windows the menu opens.
using KeyboardTest = testing_support::MenuWindowsTest;

// Enter after the id moves to the look-up button, and the next Enter presses it: the look-up
// is done without the mouse, in every window whose Enter chain ends on its button.
TEST_F(KeyboardTest, EnterTwiceAfterAnIdDoesTheLookUp)
{
    const struct
    {
        const char *menu;
        const char *edit;
        const char *button;
        const char *typed;
        const char *answer; // what the look-up says of a taxpayer outside the jurisdiction; empty: a list
    } cases[] = {
        {"N_1012", "ed_qyid", "sb_find", "410101000012345", "您没有该户的操作权限！"},
        {"N_1020", "ed_qyid", "sb_find", "410101000012345", "您没有该户的操作权限！"},
        {"N_3010", "ed_tj", "sb_find", "GL", ""},
        {"N_3020", "ed_qyid", "sb_find", "410101000012345", "您没有该户的操作权限！"},
        {"N_6005", "ed_qyid", "sb_find", "410101000012345", ""},
        {"N_2002", "ed_tj", "sb_find", "410101000012345", ""},
        {"n_2006", "ed_tj", "sb_find", "410101000012345", ""},
        {"N_7220", "ed_qyid", "sb_find", "410101000012345", "您没有该户的操作权限！"},
        {"N_7230", "ed_qyid", "sb_find", "410101000012345", "您没有该户的操作权限！"},
        {"N_8010", "ed_qyid", "sb_find", "410101000012345", ""},
        {"N_8042", "ed_qyid", "sb_find", "410101000012345", ""},
        {"N_8050", "ed_tj", "sb_find", "410101000012345", ""},
        {"N_2050", "ed_zjjg", "sb_find", "100", ""},
        {"N_2060", "ed_fphm", "sb_find", "00000001", ""},
        {"N_2061", "ed_xmbm", "sb_find", "GC001", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        const shell::DialogFactory factory = registry.find(QString::fromLatin1(c.menu));
        ASSERT_TRUE(factory);
        const std::unique_ptr<QWidget> window(factory(*context, nullptr));
        auto *edit = window->findChild<QWidget *>(QString::fromLatin1(c.edit));
        auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(c.button));
        ASSERT_TRUE(edit && button);
        ASSERT_TRUE(testing_support::focusForRealClicks(window.get(), edit));
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        prompter.clear();
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(button->hasFocus());
        EXPECT_EQ(pressed.count(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1);
        // The look-up ran: a look-up of one taxpayer checks the operate right first.
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')), QString::fromUtf8(c.answer));
    }
}

} // namespace
