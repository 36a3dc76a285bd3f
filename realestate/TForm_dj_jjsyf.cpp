/*
 * Registers one house unit for a developer through a chain of dependent lists. Finding an id looks
 * up the developer's name, and a non-empty name sets m_developer, which the list lookups and the
 * save depend on. Each list text then narrows the next list, and the fourth one fetches the area.
 * Saving checks that the choice is complete and not yet registered, asks the user, and writes
 * inside a transaction. Typing in the id field clears m_developer and disables saving until the
 * next find.
 */
#include "realestate/TForm_dj_jjsyf.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "realestate/AffordableHousing.h"
#include "realestate/AgreementCorrection.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace realestate {

TForm_dj_jjsyf::TForm_dj_jjsyf(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_dj_jjsyf"));
    setWindowTitle(QStringLiteral("登记经济适用房"));

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_xxbdc_jjsyf", "qy_id");
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    ed_qymc = shell::namedEdit(QStringLiteral("ed_qymc"));
    auto list = [](const char *name) {
        auto *combo = new QComboBox;
        combo->setObjectName(QString::fromLatin1(name));
        // Editable, so a text that is not in the list can be entered too; the handlers therefore
        // read currentText and never an index.
        combo->setEditable(true);
        return combo;
    };
    cbb_xqmc = list("cbb_xqmc");
    cbb_qs = list("cbb_qs");
    cbb_ldh = list("cbb_ldh");
    cbb_csh = list("cbb_csh");
    ed_jzmj = shell::namedEdit(QStringLiteral("ed_jzmj"), "dy_xxbdc_jjsyf", "jzmj");
    ed_dz = shell::namedEdit(QStringLiteral("ed_dz"));
    sb_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_result = shell::namedButton(QStringLiteral("查看认定"), QStringLiteral("sb_result"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *idRow = new QHBoxLayout;
    idRow->addWidget(ed_qyid, 1);
    idRow->addWidget(sb_find);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("微机编码:"), idRow);
    form->addRow(QStringLiteral("企业名称:"), ed_qymc);
    form->addRow(QStringLiteral("小区名称:"), cbb_xqmc);
    form->addRow(QStringLiteral("期  数:"), cbb_qs);
    form->addRow(QStringLiteral("楼幢号:"), cbb_ldh);
    form->addRow(QStringLiteral("层室号:"), cbb_csh);
    form->addRow(QStringLiteral("建筑面积:"), ed_jzmj);
    form->addRow(QStringLiteral("地  址:"), ed_dz);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {sb_save, sb_result, sb_close})
        buttons->addWidget(b);

    DBGridEh_mx = shell::resultGrid(QStringLiteral("DBGridEh_mx"), developerRegistrationColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh_mx, 1);
    resize(720, 560);

    ed_qymc->setReadOnly(true);
    ed_dz->setReadOnly(true);
    // Runs before the signals are connected and leaves the four lists empty with no text selected.
    reset();
    // Nothing is saved before a find has confirmed the developer.
    sb_save->setEnabled(false);
    shell::EnterToNext(ed_qyid, sb_find);
    shell::NumericKeyFilter(ed_jzmj, shell::NumericKeys::Decimal);
    ed_qyid->installEventFilter(this);

    // textEdited fires for the user's typing but not for setText, so a programmatic change of the
    // id does not withdraw the confirmation.
    connect(ed_qyid, &QLineEdit::textEdited, this, [this] {
        m_developer.clear();
        sb_save->setEnabled(false);
    });
    connect(sb_find, &QPushButton::clicked, this, &TForm_dj_jjsyf::find);
    connect(sb_result, &QPushButton::clicked, this, &TForm_dj_jjsyf::showRegistrations);
    connect(sb_save, &QPushButton::clicked, this, &TForm_dj_jjsyf::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    const QComboBox *levels[] = {cbb_xqmc, cbb_qs, cbb_ldh, cbb_csh};
    // The index is captured by value and tells levelChanged which list changed: 0 is cbb_xqmc and
    // 3 is cbb_csh. The order must match the array in levelChanged.
    for (int i = 0; i < 4; ++i)
        connect(levels[i], &QComboBox::currentTextChanged, this, [this, i] { levelChanged(i); });
}

bool TForm_dj_jjsyf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_qyid && shell::leftForAnotherControl(event))
        // A full id is kept as typed; only a shorter number gets the installation's prefix.
        shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::FixedBelow15, m_context);
    // The event is passed on after the id is completed, so leaving the field still works as usual.
    return QDialog::eventFilter(watched, event);
}

// Clears the inputs that describe a unit but leaves the id and m_developer alone. The combo
// signals are blocked because clearing a list changes its text, which would otherwise run
// levelChanged and its queries for each list.
void TForm_dj_jjsyf::reset()
{
    ed_qymc->clear();
    for (QComboBox *combo : {cbb_xqmc, cbb_qs, cbb_ldh, cbb_csh}) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->setEditText(QString());
    }
    ed_jzmj->clear();
    ed_dz->clear();
}

void TForm_dj_jjsyf::find()
{
    if (ed_qyid->text().isEmpty())
        return;
    const QString id = ed_qyid->text();
    reset();
    try {
        // A missing developer and one with an empty name both end up as an empty string, and both
        // count as not confirmed.
        const QString name = developerName(m_context.db(), id).value_or(QString());
        ed_qymc->setText(name);
        // The key is kept in the form keyText gives, not as typed, and later lookups and the save
        // use this stored value instead of the edit field.
        m_developer = name.isEmpty() ? QString() : platform::DbSession::keyText(id);
        sb_save->setEnabled(!m_developer.isEmpty());
        // The communities are those of the confirmed developer's own units.
        const QSignalBlocker quiet(cbb_xqmc);
        if (!m_developer.isEmpty())
            cbb_xqmc->addItems(unitLevel(m_context.db(), m_developer, {}));
        // Adding items to an empty combo selects the first one. Blanking the text makes the user
        // choose, and that choice then fires levelChanged.
        cbb_xqmc->setEditText(QString());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // Reached for an unknown developer as well, but not after a database error.
    showRegistrations();
}

void TForm_dj_jjsyf::showRegistrations()
{
    // Queries by the id in the field, not by m_developer, so the button works without a confirmed
    // developer.
    shell::openGrid(DBGridEh_mx, m_context, this, developerRegistrationQuery(ed_qyid->text()),
                    developerRegistrationOrder());
}

// Collects the texts from the first list down to the changed one and uses them to fill the list
// below. A change in cbb_qs is level 1: above holds two texts and cbb_ldh is refilled. Level 3 has
// no list below it and fetches the area instead.
void TForm_dj_jjsyf::levelChanged(int level)
{
    if (m_developer.isEmpty())
        return;
    QComboBox *levels[] = {cbb_xqmc, cbb_qs, cbb_ldh, cbb_csh};
    QStringList above;
    for (int i = 0; i <= level; ++i)
        above.append(levels[i]->currentText());
    try {
        if (level == 3) {
            // The last member, the area, is left empty because it is the value being looked up.
            ed_jzmj->setText(
                unitArea(m_context.db(), {m_developer, above[0], above[1], above[2], above[3], {}}));
            return;
        }
        // Only the next list is refilled; the texts chosen further down stay.
        QComboBox *next = levels[level + 1];
        // The text is saved before clear and put back after addItems, which would otherwise leave
        // the first item selected. Signals stay blocked meanwhile, so refilling one list does not
        // cascade into the ones below.
        const QString kept = next->currentText();
        const QSignalBlocker quiet(next);
        next->clear();
        next->addItems(unitLevel(m_context.db(), m_developer, above));
        next->setEditText(kept);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_dj_jjsyf::save()
{
    if (m_developer.isEmpty())
        return;
    // Built once, so the completeness check, the duplicate check and the write all work on the
    // same texts.
    const HousingUnit unit{m_developer,
                           cbb_xqmc->currentText(),
                           cbb_qs->currentText(),
                           cbb_ldh->currentText(),
                           cbb_csh->currentText(),
                           ed_jzmj->text()};
    platform::Prompter &prompter = m_context.prompter();
    const QString missing = missingUnitChoice(unit);
    if (!missing.isEmpty()) {
        prompter.message(this, missing, platform::Prompter::Icon::Warning);
        return;
    }
    try {
        // This early check spares the user the confirmation question for a unit that is already
        // registered.
        if (isRegistered(m_context.db(), unit)) {
            prompter.message(this, alreadyRegisteredText());
            return;
        }
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    if (prompter.question(this, QStringLiteral("您要保存该数据吗？"),
                          platform::Prompter::Icon::Information) != platform::Prompter::Answer::Yes)
        return;
    // Checked again inside the save, after another console's registration of the same unit.
    const bool saved = shell::SaveInTransaction(
        m_context.db(),
        {prompter, this, QStringLiteral("房产信息登记成功！"), QStringLiteral("房产信息登记失败！")}, [&] {
            // A false result becomes an exception, so the work does not end as if the unit had
            // been written.
            if (!registerUnit(m_context.db(), unit, m_context.login().currentOperatorCode))
                throw platform::DbError(alreadyRegisteredText());
        });
    // After a failed save the inputs stay, so the user can correct them or try again.
    if (saved)
        reset();
}

} // namespace realestate
