#include "schema/Schema.h"

namespace schema {

Module settingsModule()
{
    Module m;
    m.name = QStringLiteral("settings");
    m.statements = {
        // The tax settings: one row, id 7. dwdm is the tax unit code that completes taxpayer ids
        // (4 characters or more), dwmc the office's name as the sender of short messages.
        QStringLiteral("create table dy_dwsz ("
                       " id integer not null primary key,"
                       " dwdm varchar(20),"
                       " dwmc varchar(100),"
                       " htsc varchar(1) default '0')"),
        // The short-message system: one row, sms_id 1, delivered disabled; the settings dialog
        // only ever updates it.
        QStringLiteral("create table dy_cssz_sms ("
                       " sms_id integer not null primary key,"
                       " qy_sms varchar(1),"
                       " je_sms varchar(20),"
                       " hm_sms varchar(30),"
                       " fsdw_sms varchar(100))"),
        QStringLiteral("insert into dy_cssz_sms (sms_id, qy_sms, je_sms, hm_sms, fsdw_sms)"
                       " values (1, '0', '', '', '')"),
        // Contacts who get invoicing reminders, edited row by row by their code.
        QStringLiteral("create table dy_kptx ("
                       " lxrbm varchar(20) not null primary key,"
                       " lxrmc varchar(50),"
                       " lxdh varchar(30))"),
        // The password that unlocks the print-layout adjustment of the enterprise invoicing
        // client, stored as entered: one row, which its key keeps one when two consoles save it
        // at the same moment.
        QStringLiteral("create table dy_report ("
                       " id integer default 1 not null,"
                       " bbmm varchar(50))"),
        QStringLiteral("create unique index ux_dy_report_one on dy_report (id)"),

        // Copies of the tax-collection system's code translation tables.
        QStringLiteral("create table tax_dm_hymx ("
                       " hymx_dm_old varchar(50), hymx_mc_old varchar(200),"
                       " hymx_dm_new varchar(50), hymx_mc_new varchar(200))"),
        QStringLiteral("create table tax_dm_djzclx ("
                       " djzclx_dm_old varchar(50), djzclx_mc_old varchar(200),"
                       " djzclx_dm_new varchar(50), djzclx_mc_new varchar(200))"),
        QStringLiteral("create table tax_dm_zsxm ("
                       " zsxm_dm_old varchar(50), zsxm_mc_old varchar(200),"
                       " zsxm_dm_new varchar(50), zsxm_mc_new varchar(200))"),
        QStringLiteral("create table tax_dm_zspm ("
                       " zsxm_dm_old varchar(50), zsxm_mc_old varchar(200),"
                       " zspm_dm_old varchar(50), zspm_mc_old varchar(200),"
                       " zsxm_dm_new varchar(50), zspm_dm_new varchar(50), zspm_mc_new varchar(200))"),

        // Return permissions for real-estate sales agreements, one row per grant; the
        // developers' invoicing client marks a permission used (sybz, syrq).
        QStringLiteral("create table dy_xxbdc_tfql ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " sfdh varchar(50),"
                       " yxqq timestamp(3),"
                       " yxqz timestamp(3),"
                       " sybz varchar(2) default '01',"
                       " syrq timestamp(3),"
                       " czy varchar(20),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dy_xxbdc_tfql_lrrq on dy_xxbdc_tfql (lrrq)"),
        QStringLiteral("create index ix_dy_xxbdc_tfql_qy_id on dy_xxbdc_tfql (qy_id)"),

        // Short messages between the office and invoicing units, one row per message and
        // recipient.
        QStringLiteral("create table dy_sms ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " title varchar(100),"
                       " content varchar(2000),"
                       " fssj timestamp(3),"
                       " sfsy varchar(2) default '01',"
                       " fsr varchar(20),"
                       " fsfbz varchar(2))"),
        QStringLiteral("create index ix_dy_sms_fssj on dy_sms (fssj)"),
    };
    // The work list of real-estate sellers without invoicing, kept per operator (czy), so that
    // one console's work list is never emptied or suspended by another's. The database numbers
    // the rows (several consoles list at once): an identity on the shared server, the row id on
    // the embedded one.
    const QString idleSellerColumns = QStringLiteral(" czy varchar(20) not null,"
                                                     " qy_id varchar(20),"
                                                     " dwmc varchar(200),"
                                                     " kyrq timestamp(3),"
                                                     " zhkprq timestamp(3),"
                                                     " dwdz varchar(200),"
                                                     " lxdh varchar(50),"
                                                     " sjhm varchar(50))");
    m.postgresStatements = {
        QStringLiteral("create table fh_3no (id integer generated by default as identity primary key,") +
            idleSellerColumns,
    };
    m.sqliteStatements = {
        QStringLiteral("create table fh_3no (id integer not null primary key,") + idleSellerColumns,
    };
    for (QStringList *statements : {&m.postgresStatements, &m.sqliteStatements})
        statements->append(QStringLiteral("create index ix_fh_3no_czy on fh_3no (czy)"));
    return m;
}

} // namespace schema
